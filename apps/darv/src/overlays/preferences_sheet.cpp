/*
 * Turns the App's current state into the settings sheet and sends each choice back as a Message.
 * preferences_sheet works out the language once and passes rtl and the text table down; the tab
 * number then selects one builder, which stacks labelled rows into captioned groups. The App is
 * taken as const throughout, so values are read while the sheet is built, and the sheet has to be
 * built again to show a change.
 */
#include "overlays/preferences_sheet.h"

#include "app/message.h"
#include "app/state.h"
#include "kit/buttons.h"
#include "kit/headers.h"
#include "kit/palette.h"
#include "kit/prefs_rows.h"
#include "kit/segmented.h"
#include "kit/setting_switches.h"
#include "kit/settings_section.h"
#include "kit/styles.h"
#include "kit/text.h"
#include "kit/ui_text.h"
#include "overlays/about_tab.h"

#include <darv/core/script.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace darv::app::overlays {

namespace {

// The std::any holds exactly a Message, whichever alternative it was made from, so the receiver
// has to cast to Message and not to, say, Message::SetPaper.
std::any send(Message m) {
    return std::any(std::move(m));
}

// A control of a row, with the id the tests look it up by.
ui::Element with_id(std::string id, ui::Element control) {
    return ui::container(std::move(control)).id(std::move(id));
}

// The id is a fixed word and not the caption, so it stays the same in both interface languages:
// "page" becomes "prefs-group-page" whatever t.get(81) returns.
ui::Element group(bool rtl, std::string id, std::string_view caption, std::vector<ui::Element> rows) {
    return ui::container(prefs_group(rtl, caption, std::move(rows)))
        .id("prefs-group-" + std::move(id))
        .width(ui::Length::fill());
}

// The message is optional so that a caller can show a button that has nothing to do at the moment:
// without one, on_press keeps its default. revision_row relies on this for its clear button.
ButtonSpec small_secondary(bool rtl, std::string label, std::optional<Message> message) {
    ButtonSpec spec;
    spec.label = std::move(label);
    if (message)
        spec.on_press = send(std::move(*message));
    spec.rtl = rtl;
    spec.variant = ButtonVariant::Secondary;
    return spec;
}

// The round dot of a revision level's colour, outlined in the text colour.
ui::Element revision_dot(std::uint8_t level) {
    // The fill is worked out here and captured by value, because the style function can run after
    // this function has returned. The palette is read inside the style function instead, so the
    // outline takes the palette in force when the style is asked for.
    const core::RevisionColour colour = core::revision_colour(level);
    const ui::Color fill = ui::Color::rgb8(colour.rgb[0], colour.rgb[1], colour.rgb[2]);
    return ui::container(ui::space())
        .width(9)
        .height(9)
        .style([fill](const ui::Theme&) {
            ui::ContainerStyle s;
            s.background = fill;
            s.border.color = at(palette().text, 0.25f);
            s.border.width = 1;
            s.border.radius = 999;
            return s;
        });
}

// Scans the blocks on each build of the row and stops at the first mark. An empty script gives
// false.
bool any_revision_mark(const core::Script& script) {
    return std::any_of(script.blocks.begin(), script.blocks.end(),
                       [](const core::Block& b) { return b.revision.has_value(); });
}

// Lays out the dot, the current level's name, a stretch of space and the two buttons. The space
// pushes the buttons to the far end, and reading_row receives rtl so that the parts are pushed
// here in one order for both languages. this_script_column adds this row only when the level is
// not 0.
ui::Element revision_row(bool rtl, const UiText& t, const core::Script& script) {
    const Palette& p = palette();
    const std::uint8_t level = script.settings.revision;
    const core::RevisionColour current = core::revision_colour(level);
    const std::string current_name = rtl ? std::string(current.urdu) + " ترمیم"
                                         : std::string(current.english) + " revision";
    // The level is held at 255, because adding 1 in eight bits would wrap round to 0: 254 gives
    // 255, and 255 stays 255. The result serves only to name the colour on the button, as
    // StartNextRevision carries no level.
    const std::uint8_t next_level = level == 255 ? 255 : std::uint8_t(level + 1);
    const core::RevisionColour next = core::revision_colour(next_level);
    // The colour's name stands between two text slots, so each language can have words before and
    // after it.
    const std::string start = std::string(t.get(460)) +
                              std::string(rtl ? next.urdu : next.english) + std::string(t.get(461));
    std::vector<ui::Element> parts;
    parts.push_back(revision_dot(level));
    parts.push_back(bilingual_text_str(current_name, 13).color(p.text_muted));
    parts.push_back(ui::horizontal_space());
    parts.push_back(with_id("prefs-next-revision",
                            ui_button(small_secondary(rtl, start, Message(Message::StartNextRevision{})))));
    // The clear button stays in the row even when no block carries a mark, so the row keeps its
    // parts; only its message is left out then.
    std::optional<Message> clear;
    if (any_revision_mark(script))
        clear = Message(Message::ClearRevisionMarks{});
    parts.push_back(with_id("prefs-clear-marks", ui_button(small_secondary(rtl, std::string(t.get(459)), clear))));
    return ui::container(reading_row(rtl, std::move(parts))
                             .spacing(8)
                             .align_y(ui::Alignment::Center)
                             .width(ui::Length::fill()))
        .id(std::string(prefs_revision_row_id))
        .width(ui::Length::fill());
}

// Builds the first tab from the open script's settings. Two rows depend on other settings: the
// lock for scene numbers appears only while scene numbers are on, and the revision row only from
// level 1 upwards. Each group has at least one row that is present under all settings, so no
// caption stands alone.
ui::Element this_script_column(const App& app, bool rtl, const UiText& t) {
    const core::Script& script = app.editor.script();
    const core::ScriptSettings& s = script.settings;

    std::vector<ui::Element> page;
    // The control works with plain numbers: the enum goes in as a std::uint8_t and the chosen
    // number is cast back to the enum with no range check. The numbers the control reports must
    // therefore match the enumerators, here and in the other segmented rows.
    page.push_back(prefs_label_row(
        rtl, t.get(143),
        with_id("prefs-paper", segmented_control_paper(rtl, std::uint8_t(s.paper), [](std::uint32_t v) {
                    return send(Message::SetPaper{core::Paper(v)});
                }))));
    page.push_back(prefs_label_row(
        rtl, t.get(148),
        with_id("prefs-script-language",
                segmented_control_script_language(rtl, std::uint8_t(s.language), [](std::uint32_t v) {
                    return send(Message::SetScriptLanguage{core::Language(v)});
                }))));
    page.push_back(prefs_label_row(
        rtl, t.get(147),
        with_id("prefs-numerals", segmented_control_numerals(rtl, std::uint8_t(s.numerals), [](std::uint32_t v) {
                    return send(Message::SetNumerals{core::Numerals(v)});
                }))));
    // Here the id goes round the whole row and not round the control alone, since prefs_button_row
    // makes the button itself from the spec.
    page.push_back(with_id("prefs-title-page",
                           prefs_button_row(rtl, t.get(203),
                                            small_secondary(rtl, std::string(t.get(206)),
                                                            Message(Message::EditTitlePage{})))));

    std::vector<ui::Element> scenes;
    scenes.push_back(prefs_label_row(
        rtl, t.get(146), with_id("prefs-scene-numbers", toggle_switch_scene_numbers(s.scene_numbers))));
    // This switch and the one for pages take the whole script and not a single flag from the
    // settings, unlike the other switches of this tab.
    if (s.scene_numbers)
        scenes.push_back(prefs_label_row(
            rtl, t.get(447),
            with_id("prefs-lock-numbers", toggle_switch_scene_numbers_locked(script))));
    scenes.push_back(prefs_label_row(
        rtl, t.get(453), with_id("prefs-lock-pages", toggle_switch_pages_locked(script))));

    std::vector<ui::Element> revisions;
    revisions.push_back(prefs_label_row(
        rtl, t.get(444), with_id("prefs-mark-changes", toggle_switch_mark_revisions(s.mark_revisions))));
    // A script made from a template starts at level 0, so this row is absent until a first
    // revision has been started.
    if (s.revision != 0)
        revisions.push_back(revision_row(rtl, t, script));

    // The order of the pushes is the order on the sheet. The rows are moved into their group, so
    // page, scenes and revisions must not be used after this.
    std::vector<ui::Element> groups;
    groups.push_back(group(rtl, "page", t.get(81), std::move(page)));
    groups.push_back(group(rtl, "scenes", t.get(82), std::move(scenes)));
    groups.push_back(group(rtl, "revisions", t.get(83), std::move(revisions)));
    return ui::column_of(std::move(groups)).spacing(18).width(ui::Length::fill());
}

// Builds the second tab, whose values come from the program's preferences and not from the script.
// The typewriter switch is the exception: its state is kept in app.main.
ui::Element preferences_column(const App& app, bool rtl, const UiText& t) {
    const PreferenceState& prefs = app.prefs;

    std::vector<ui::Element> look;
    look.push_back(prefs_label_row(
        rtl, t.get(89), with_id("prefs-appearance", segmented_control_appearance(rtl, prefs.appearance, [](std::uint32_t v) {
                                    return send(Message::SetAppearance{Appearance(v)});
                                }))));
    look.push_back(prefs_label_row(
        rtl, t.get(94),
        with_id("prefs-interface",
                segmented_control_interface(rtl, prefs.ui_language, LanguageSwitchPlace::PreferencesSheet,
                                            [](std::uint32_t v) {
                                                return send(Message::SetUiLanguage{UiLanguage(v)});
                                            }))));
    look.push_back(prefs_label_row(
        rtl, t.get(95), with_id("prefs-night-page", toggle_switch_night_page(prefs.night_page))));

    std::vector<ui::Element> writing;
    writing.push_back(prefs_label_row(
        rtl, t.get(279),
        with_id("prefs-daily-goal", segmented_control_daily_goal(rtl, prefs.daily_goal, false, [](std::uint32_t v) {
                    return send(Message::SetDailyGoal{v});
                }))));
    writing.push_back(prefs_label_row(
        rtl, t.get(199), with_id("prefs-typewriter", toggle_switch_typewriter(app.main.typewriter))));

    std::vector<ui::Element> keyboard;
    keyboard.push_back(prefs_label_row(
        rtl, t.get(470), with_id("prefs-urdu-keys", toggle_switch_urdu_keys(prefs.urdu_keys))));
    keyboard.push_back(prefs_label_row(
        rtl, t.get(471),
        with_id("prefs-urdu-layout",
                segmented_control_urdu_layout(rtl, std::uint8_t(prefs.urdu_layout), [](std::uint32_t v) {
                    return send(Message::SetUrduLayout{UrduLayout(v)});
                }))));
    // The label is empty because the row's caption, slot 50, already names the action; the same
    // slot is the title of the shortcuts sheet. The button shows the key hint instead, which is
    // set separately because small_secondary has no parameter for it.
    ButtonSpec shortcuts = small_secondary(rtl, std::string(), Message(Message::ShowShortcuts{}));
    shortcuts.hint = "Ctrl /";
    keyboard.push_back(with_id("prefs-shortcuts", prefs_button_row(rtl, t.get(50), std::move(shortcuts))));

    std::vector<ui::Element> groups;
    groups.push_back(group(rtl, "look", t.get(84), std::move(look)));
    groups.push_back(group(rtl, "writing", t.get(85), std::move(writing)));
    groups.push_back(group(rtl, "keyboard", t.get(86), std::move(keyboard)));
    return ui::column_of(std::move(groups)).spacing(18).width(ui::Length::fill());
}

} // namespace

// Puts the tab control and the body of the chosen tab into one settings section, then places it at
// the window's edge. The tabs are a row of their own outside the scroll view, so they stay in
// reach while a long tab is scrolled.
ui::Element preferences_sheet(const App& app) {
    const bool rtl = app.prefs.ui_language == UiLanguage::Urdu;
    const UiText& t = ui_text(app.prefs.ui_language);
    const std::uint8_t tab = app.overlays.preferences_tab;

    SettingsSection section;
    section.title = std::string(t.get(80));
    // The number reported here is stored as preferences_tab and compared below, so the order of
    // the segments must match: 0 for the script, 1 for the preferences, 2 for About.
    section.rows.push_back(with_id("prefs-tabs", segmented_control_sheet_tabs(rtl, tab, [](std::uint32_t v) {
                                       return send(Message::SetPreferencesTab{std::uint8_t(v)});
                                   })));
    // Only the chosen tab's builder runs. A number above 1 shows About, so an unexpected value
    // still gives a filled sheet.
    ui::Element body = tab == 0   ? this_script_column(app, rtl, t)
                       : tab == 1 ? preferences_column(app, rtl, t)
                                  : about_tab(app);
    // A tab taller than the room the window leaves (Nastaliq rows are taller, the window may be
    // at its least size) scrolls below the tabs; its rows are never squeezed onto each other.
    // The gutter on the right keeps the scroll bar off the rows and leaves room for the ink
    // of an Urdu label's first letter, which the scrolled view would cut.
    section.rows.push_back(ui::scrollable(ui::container(std::move(body))
                                              .padding(ui::Padding(0, 10, 0, 0))
                                              .width(ui::Length::fill()))
                               .id("prefs-body")
                               .direction(ui::ScrollDirection::Vertical)
                               .vertical_scrollbar(ui::Scrollbar{6, 0, 6})
                               .width(ui::Length::fill())
                               .height(ui::Length::shrink())
                               .style(style_scrollable));
    section.width = 420;
    section.padding = 18;
    section.spacing = 16;
    section.right_to_left = rtl;
    section.fill_height = false;
    // The sheet starts 36 px higher in focus mode, 16 px from the top and not 52.
    const float top = app.main.focus_mode ? 16 : 52;
    return edge_padded(rtl, false, 12, top,
                       ui::container(settings_section(std::move(section))).id(std::string(preferences_sheet_id)));
}

// Just forwards, so a change to the sheet belongs in preferences_sheet and reaches both names.
ui::Element preferences_view(const App& app) {
    return preferences_sheet(app);
}

} // namespace darv::app::overlays
