#include "sprint/messages.h"

#include "app/state.h"

#include <variant>

namespace darv::app::sprint {

namespace {

// Until the sprint handlers are written these messages change nothing and start nothing.
Task on(App&, const StartSprint&) { return Task::none(); }
Task on(App&, const StopSprint&) { return Task::none(); }
Task on(App&, const SprintTick&) { return Task::none(); }

} // namespace

Task handle(App& app, SprintMessage message) {
    return std::visit([&app](const auto& m) { return on(app, m); }, message);
}

} // namespace darv::app::sprint
