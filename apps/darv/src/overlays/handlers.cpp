#include "overlays/messages.h"

#include "app/message.h"
#include "app/state.h"
#include "overlays/command_bar.h"
#include "pages/page_images.h"
#include "updates/update_flow.h"

#include <variant>

namespace darv::app::overlays {

namespace {

// Until the overlay and preference handlers are written these messages change nothing and start nothing.
Task on(App&, const SetDailyGoal&) { return Task::none(); }
Task on(App&, const SetNightPage&) { return Task::none(); }
Task on(App&, const SetUrduLayout&) { return Task::none(); }
Task on(App&, const ShowShortcuts&) { return Task::none(); }
Task on(App&, const SetAppearance&) { return Task::none(); }
Task on(App& app, const DismissNotice&) {
    updates::dismiss_notice(app);
    return Task::none();
}
Task on(App&, const ToggleUrduKeys&) { return Task::none(); }
Task on(App&, const SetUiLanguage&) { return Task::none(); }
Task on(App&, const TogglePreferences&) { return Task::none(); }
Task on(App&, const SetPreferencesTab&) { return Task::none(); }
Task on(App&, const ShowPreferences&) { return Task::none(); }
Task on(App&, const ShowAbout&) { return Task::none(); }
Task on(App& app, const OpenLink& m) { return updates::open_link(app, m.url); }
Task on(App&, const CloseOverlays&) { return Task::none(); }
Task on(App&, const ToggleElementPicker&) { return Task::none(); }

Task run_command(App& app, const ButtonAction& action) {
    struct Run {
        App& app;
        Task operator()(const Command& c) const {
            auto message = command_message(app, c);
            return message ? app.update(std::move(*message)) : Task::none();
        }
        Task operator()(const SaveAsAction&) const { return app.update(Message::SaveAs{}); }
        Task operator()(const ShortcutKeyAction& k) const {
            return app.update(Message::EditorKey{ui::Key::character(k.character), std::nullopt,
                                                 ui::Modifiers::of(k.shift, true, false, false)});
        }
        Task operator()(const ToggleCommandBarAction&) const {
            return app.update(Message::ToggleCommandBar{});
        }
        Task operator()(const OpenWebSiteAction& w) const { return app.update(Message::OpenLink{w.url}); }
        Task operator()(const WindowTaskAction& w) const {
            switch (w.action.kind) {
            case ui::WindowAction::Kind::Drag: return Task::drag_window();
            case ui::WindowAction::Kind::ToggleMaximize: return Task::toggle_maximize();
            case ui::WindowAction::Kind::SetMode: return Task::set_mode(w.action.mode);
            case ui::WindowAction::Kind::Close: return Task::close_window();
            }
            return Task::none();
        }
    };
    return std::visit(Run{app}, action);
}

Task on(App& app, const RunCommand& m) { return run_command(app, m.action); }

// Opening the bar closes the preferences sheet and puts the caret in the bar's field.
Task on(App& app, const ToggleCommandBar&) {
    auto& o = app.overlays;
    if (o.command_query) {
        o.command_query.reset();
        return Task::none();
    }
    o.preferences_open = false;
    o.command_query = std::string();
    o.command_selected = 0;
    return Task::focus(std::string(command_input_id));
}

Task on(App& app, const CommandQueryChanged& m) {
    if (!app.overlays.command_query) return Task::none();
    app.overlays.command_query = m.query;
    app.overlays.command_selected = 0;
    return Task::none();
}

// The highlight wraps within the rows the bar shows, so Enter never runs a row out of sight,
// and the list scrolls to keep the highlighted row in view.
Task on(App& app, const MoveCommandSelection& m) {
    auto& o = app.overlays;
    if (!o.command_query) return Task::none();
    const auto shown = std::int64_t(shown_count(filter_commands(app, *o.command_query)));
    if (shown == 0) return Task::none();
    const std::int64_t moved = (std::int64_t(o.command_selected) + m.delta) % shown;
    o.command_selected = std::int32_t(moved < 0 ? moved + shown : moved);
    return command_scroll_task(o.command_selected);
}

Task on(App& app, const RunCommandAt& m) {
    auto& o = app.overlays;
    if (!o.command_query) return Task::none();
    const auto results = filter_commands(app, *o.command_query);
    const std::uint64_t index =
        m.index ? *m.index : std::uint64_t(std::max<std::int32_t>(o.command_selected, 0));
    if (index >= shown_count(results)) return Task::none();
    o.command_query.reset();
    const auto message = command_message(app, results.entries[results.order[index]].command);
    return message ? app.update(*message) : Task::none();
}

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
