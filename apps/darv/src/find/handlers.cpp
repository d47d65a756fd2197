#include "find/messages.h"

#include "app/state.h"

#include <variant>

namespace darv::app::find {

namespace {

// Until the find and replace handlers are written these messages change nothing and start nothing.
Task on(App&, const SetFindAllEpisodes&) { return Task::none(); }
Task on(App&, const ShowFind&) { return Task::none(); }
Task on(App&, const FindQueryChanged&) { return Task::none(); }
Task on(App&, const SetFindOptions&) { return Task::none(); }
Task on(App&, const ReplaceTextChanged&) { return Task::none(); }
Task on(App&, const FindNext&) { return Task::none(); }
Task on(App&, const ReplaceCurrent&) { return Task::none(); }
Task on(App&, const ReplaceAll&) { return Task::none(); }
Task on(App&, const CloseFind&) { return Task::none(); }

} // namespace

Task handle(App& app, FindMessage message) {
    return std::visit([&app](const auto& m) { return on(app, m); }, message);
}

} // namespace darv::app::find
