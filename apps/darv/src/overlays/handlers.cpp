#include "overlays/messages.h"

#include "app/state.h"
#include "pages/page_images.h"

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

// The system's light or dark mode: the palette follows it under the System appearance, and so
// does the night page.
Task on(App& app, const SystemThemeChanged& m) {
    app.prefs.system_light = m.mode == ui::Appearance::Light;
    pages::apply_page_colours(app.pages,
                              pages::wanted_page_colours(std::uint8_t(app.prefs.appearance),
                                                         app.prefs.night_page,
                                                         app.prefs.system_light),
                              app.editor.script());
    return Task::none();
}

} // namespace

Task handle(App& app, OverlaysMessage message) {
    return std::visit([&app](const auto& m) { return on(app, m); }, message);
}

} // namespace darv::app::overlays
