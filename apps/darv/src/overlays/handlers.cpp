#include "overlays/messages.h"

#include "app/message.h"
#include "app/state.h"
#include "documents/exporting.h"
#include "overlays/command_bar.h"
#include "overlays/command_bar_view.h"
#include "pages/app_pages.h"
#include "pages/page_images.h"
#include "updates/update_flow.h"

#include <spdlog/spdlog.h>

#include <cctype>
#include <string>
#include <variant>
#include <vector>

namespace darv::app::overlays {

namespace {

void apply_page_colours_now(App& app) {
    pages::apply_page_colours(app.pages,
                              pages::wanted_page_colours(app.prefs.appearance, app.prefs.night_page,
                                                         app.prefs.system_light),
                              app.editor.script());
}

Task on(App& app, const SetDailyGoal& m) {
    app.prefs.daily_goal = m.words;
    return Task::none();
}
Task on(App& app, const SetNightPage& m) {
    app.prefs.night_page = m.on;
    apply_page_colours_now(app);
    return Task::none();
}
Task on(App& app, const SetUrduLayout& m) {
    app.prefs.urdu_layout = m.layout;
    return Task::none();
}
Task on(App& app, const SetAppearance& m) {
    app.prefs.appearance = m.appearance;
    apply_page_colours_now(app);
    return Task::none();
}
Task on(App& app, const ToggleUrduKeys&) {
    app.prefs.urdu_keys = !app.prefs.urdu_keys;
    return Task::none();
}
Task on(App& app, const SetUiLanguage& m) {
    app.prefs.ui_language = m.language;
    return Task::none();
}

// The message toggles the sheet; opening it closes whatever else was open.
Task on(App& app, const ShowShortcuts&) {
    const bool was_open = app.overlays.shortcuts_open;
    close_overlays(app);
    app.overlays.shortcuts_open = !was_open;
    return Task::none();
}

// The toolbar's button and the revision pill: only the command bar gives way.
Task on(App& app, const TogglePreferences&) {
    app.overlays.command_query.reset();
    app.overlays.preferences_open = !app.overlays.preferences_open;
    return Task::none();
}
Task on(App& app, const SetPreferencesTab& m) {
    app.overlays.preferences_tab = m.tab;
    return Task::none();
}
// Opens the sheet on the Preferences tab, or closes it when that tab is already showing.
Task on(App& app, const ShowPreferences&) {
    const bool showing = app.overlays.preferences_open && app.overlays.preferences_tab == 1;
    close_overlays(app);
    app.overlays.preferences_open = !showing;
    app.overlays.preferences_tab = 1;
    return Task::none();
}
Task on(App& app, const ShowAbout&) {
    close_overlays(app);
    app.overlays.preferences_open = true;
    app.overlays.preferences_tab = 2;
    return Task::none();
}

Task on(App& app, const DismissNotice&) {
    updates::dismiss_notice(app);
    return Task::none();
}

// A failed write shows nothing: the values stay changed in memory, and the next change writes
// them all again.
Task on(App&, const PreferencesWritten& m) {
    if (!m.ok)
        spdlog::warn("[darv::overlays] could not write the preferences file");
    return Task::none();
}

// Only web addresses are opened, each handed to the opener as one argument.
Task on(App& app, const OpenLink& m) {
    if (!is_web_address(m.url) || app.updater.environment.browser_opener.empty())
        return Task::none();
    std::vector<std::string> args = app.updater.environment.browser_opener;
    args.push_back(m.url);
    if (auto started = app.updater.environment.launch.spawn(args); !started)
        spdlog::warn("[darv::overlays] could not open {}: {}", m.url, started.error().message);
    return Task::none();
}

Task on(App& app, const CloseOverlays&) {
    close_overlays(app);
    return Task::none();
}

Task on(App& app, const ToggleElementPicker&) {
    app.overlays.preferences_open = false;
    app.overlays.command_query.reset();
    app.overlays.element_picker_open = !app.overlays.element_picker_open;
    return Task::none();
}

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
    const CommandResults results = filter_commands(app, *o.command_query);
    const auto shown = std::int64_t(shown_count(results));
    if (shown == 0) return Task::none();
    const std::int64_t moved = (std::int64_t(o.command_selected) + m.delta) % shown;
    o.command_selected = std::int32_t(moved < 0 ? moved + shown : moved);
    return command_scroll_task(command_row_bottom(results, *o.command_query, std::uint64_t(o.command_selected)));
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
    apply_page_colours_now(app);
    return Task::none();
}

} // namespace

bool is_web_address(std::string_view url) {
    const auto scheme_is = [&](std::string_view scheme) {
        if (url.size() <= scheme.size())
            return false;
        for (std::size_t i = 0; i < scheme.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i])
                return false;
        return true;
    };
    if (!scheme_is("https://") && !scheme_is("http://"))
        return false;
    // A space or a control character could end the address early wherever the opener hands it.
    for (char c : url)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F)
            return false;
    return true;
}

void close_overlays(App& app) {
    Overlays& o = app.overlays;
    o.command_query.reset();
    o.versions_panel.reset();
    o.title_page_open = false;
    app.side.scene_note_target.reset();
    app.side.profile_target.reset();
    app.side.comment_composer.block.reset();
    app.side.comment_composer.editing.reset();
    app.side.comment_composer.quote.reset();
    app.side.comment_area = AreaContent{};
    o.alternates_target.reset();
    o.new_episode_sheet_open = false;
    o.tag_picker.reset();
    o.hovered_tag_swatch = 6;
    o.export_panel_open = false;
    // The export panel's character highlights show only while the panel is open: the renderer
    // lets go of them too, or the next redrawn band would shade the lines again.
    const bool shaded = o.export_highlights_shown;
    documents::refresh_export_highlights(app);
    if (shaded)
        pages::render_visible_pages(app);
    o.shortcuts_open = false;
    o.new_script_open = false;
    o.rename.reset();
    o.preferences_open = false;
    o.element_picker_open = false;
}

Task handle(App& app, OverlaysMessage message) {
    return std::visit([&app](const auto& m) { return on(app, m); }, message);
}

} // namespace darv::app::overlays
