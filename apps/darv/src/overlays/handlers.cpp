#include "overlays/messages.h"

#include "app/state.h"

#include <variant>

namespace darv::app::overlays {

namespace {

// Until the overlay and preference handlers are written these messages change nothing and start nothing.
Task on(App&, const SetDailyGoal&) { return Task::none(); }
Task on(App&, const SetNightPage&) { return Task::none(); }
Task on(App&, const SetUrduLayout&) { return Task::none(); }
Task on(App&, const ShowShortcuts&) { return Task::none(); }
Task on(App&, const RunCommand&) { return Task::none(); }
Task on(App&, const SetAppearance&) { return Task::none(); }
Task on(App&, const SystemThemeChanged&) { return Task::none(); }
Task on(App&, const DismissNotice&) { return Task::none(); }
Task on(App&, const ToggleUrduKeys&) { return Task::none(); }
Task on(App&, const SetUiLanguage&) { return Task::none(); }
Task on(App&, const TogglePreferences&) { return Task::none(); }
Task on(App&, const SetPreferencesTab&) { return Task::none(); }
Task on(App&, const ShowPreferences&) { return Task::none(); }
Task on(App&, const ShowAbout&) { return Task::none(); }
Task on(App&, const OpenLink&) { return Task::none(); }
Task on(App&, const CloseOverlays&) { return Task::none(); }
Task on(App&, const ToggleCommandBar&) { return Task::none(); }
Task on(App&, const CommandQueryChanged&) { return Task::none(); }
Task on(App&, const MoveCommandSelection&) { return Task::none(); }
Task on(App&, const RunCommandAt&) { return Task::none(); }
Task on(App&, const ToggleElementPicker&) { return Task::none(); }

} // namespace

Task handle(App& app, OverlaysMessage message) {
    return std::visit([&app](const auto& m) { return on(app, m); }, message);
}

} // namespace darv::app::overlays
