/*
 * Routes a sprint message to its overload by type. Start and tick read the clock here and hand it
 * on; stop clears the sprint directly, so no word-count notice is shown.
 */
#include "sprint/messages.h"

#include "app/state.h"
#include "sprint/sprint.h"

#include <variant>

namespace darv::app::sprint {

namespace {

Task on(App& app, const StartSprint& m) {
    start_sprint(app, m.minutes, ui::Clock::now());
    return Task::none();
}
Task on(App& app, const StopSprint&) {
    app.sprint.reset();
    return Task::none();
}
Task on(App& app, const SprintTick&) {
    sprint_tick(app, ui::Clock::now());
    return Task::none();
}

} // namespace

Task handle(App& app, SprintMessage message) {
    return std::visit([&app](const auto& m) { return on(app, m); }, message);
}

} // namespace darv::app::sprint
