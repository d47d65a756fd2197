/*
 * Builds the side rail anew from the App on each call and returns it as one column. side_rail
 * gathers the counts first, because both the tab strip and the choice between a list and its empty
 * state depend on them. The episode bar and the tab strip go through ui::lazy under a key, so
 * whatever they draw must be mixed into that key; the footer is built directly. Presses change
 * nothing here: they send messages, and the next build shows the result.
 */
#include "panels/side_rail.h"

#include "app/counts.h"
#include "app/message.h"
#include "app/state.h"
#include "kit/count_labels.h"
#include "kit/headers.h"
#include "kit/icons.h"
#include "kit/key_names.h"
#include "kit/palette.h"
#include "kit/styles.h"
#include "kit/text.h"
#include "kit/ui_text.h"
#include "kit/view_key.h"
#include "panels/cast_lists.h"
#include "panels/rail.h"
#include "panels/scene_list.h"
#include "panels/stats.h"

#include <darv/core/writing_log.h>
#include <darv/ui/flow.h>
#include <darv/ui/lazy.h>

#include <algorithm>

namespace darv::app::panels {

namespace {

// A tooltip bubble of a label and the key chip of a Ctrl shortcut ("⇧R" shows "Ctrl Shift R").
ui::Element with_key_tooltip(bool rtl, ui::Element control, std::string_view label,
                             std::string_view key) {
    std::vector<ui::Element> parts;
    parts.push_back(bilingual_text_str(label, 12).color(palette().text));
    // An empty key leaves the chip out, as the streak mark in the footer does. Otherwise the Ctrl
    // sign is put in front here, so callers pass just the rest: "⌥[" is looked up as "⌘⌥[".
    if (!key.empty())
        parts.push_back(keycap(key_label("⌘" + std::string(key))));
    ui::Element tip = ui::container(reading_row(rtl, std::move(parts)).spacing(8).align_y(ui::Alignment::Center))
                          .padding(ui::Padding(4, 8))
                          .style(style_tooltip);
    return ui::tooltip(std::move(control), std::move(tip), ui::TooltipPosition::Bottom);
}

ui::Element episode_step_button(bool rtl, std::int64_t offset, bool enabled) {
    const UiText& t = ui_text(rtl ? UiLanguage::Urdu : UiLanguage::English);
    // The arrow points along the reading direction. Going back (-1) gives a left chevron in
    // English, while in Urdu the two conditions cancel out and it points right. The ids and
    // tooltips below follow the offset alone, so they stay the same in both directions.
    const bool left = (offset < 0) != rtl;
    ui::Button button = ui::button(ui_icon(left ? icon_chevron_left() : icon_chevron_right(), 14,
                                           enabled ? palette().text_muted : palette().border_strong))
                            .padding(6)
                            .style(style_button_ghost)
                            .id(offset < 0 ? "rail-episode-previous" : "rail-episode-next");
    // The message is attached only when there is an episode to go to. episode_bar passes before >
    // 0 or after > 0, so no step is sent past the first or the last episode; the button is still
    // drawn, in a fainter colour.
    if (enabled)
        button.on_press(Message(Message::StepEpisode{offset}));
    return with_key_tooltip(rtl, std::move(button), t.get(offset < 0 ? 290 : 291),
                            offset < 0 ? "⌥[" : "⌥]");
}

// What the episode bar shows: which episode of how many, and whether its sheet is open.
struct EpisodeBar {
    // These count the episodes on either side of the open one, which is in neither. With before =
    // 2 and after = 3 the bar names episode 3 of 6.
    std::uint64_t before = 0;
    std::uint64_t after = 0;
    bool open = false;
};

ui::Element episode_bar(bool rtl, const EpisodeBar& in) {
    const Palette& p = palette();
    const std::uint64_t before = in.before;
    const std::uint64_t after = in.after;
    const bool open = in.open;
    std::vector<ui::Element> inner;
    inner.push_back(ui_icon(icon_copy(), 14, p.text_faint));
    inner.push_back(bilingual_strong_text(episode_of_label(rtl, before + 1, before + after + 1), 13, p.text));
    inner.push_back(ui::horizontal_space());
    inner.push_back(ui_icon(icon_chevron_down(), 12, p.text_faint));
    ui::Element header =
        ui::button(reading_row(rtl, std::move(inner)).spacing(8).align_y(ui::Alignment::Center).width(ui::Length::fill()))
            .padding(ui::Padding(6, 10))
            .width(ui::Length::fill())
            .id("rail-episodes")
            .style([open](const ui::Theme&, ui::ButtonStatus status) {
                // The palette is read when the style is asked for, so p from the enclosing
                // function, a reference, need not be captured.
                const Palette& q = palette();
                ui::ButtonStyle s;
                s.text_color = q.text;
                s.border.width = 1;
                s.border.radius = 999;
                // While the sheet is open the pill keeps its raised look whatever the pointer
                // does; the button's status counts only when it is closed.
                if (open) {
                    s.background = q.surface_raised;
                    s.border.color = q.border_strong;
                } else {
                    s.background = status == ui::ButtonStatus::Active ? q.background : q.hover;
                    s.border.color = q.border;
                }
                return s;
            })
            .on_press(Message(Message::ToggleEpisodes{}));
    std::vector<ui::Element> parts;
    parts.push_back(episode_step_button(rtl, -1, before > 0));
    parts.push_back(std::move(header));
    parts.push_back(episode_step_button(rtl, 1, after > 0));
    return ui::container(reading_row(rtl, std::move(parts)).spacing(4).align_y(ui::Alignment::Center).width(ui::Length::fill()))
        .padding(ui::Padding(0, 12, 10, 12))
        .width(ui::Length::fill());
}

ui::Element episode_navigation(const App& app, bool rtl) {
    // Without a serial the column still gets a child, but one of zero height, so the tab strip
    // moves up to the top.
    if (!app.document.serial)
        return ui::space(ui::Length::fill(), ui::Length(0.0f));
    const EpisodeBar in{app.document.serial->before.size(), app.document.serial->after.size(),
                        app.overlays.new_episode_sheet_open};
    ViewKey key = interface_view_key(app);
    // All three fields of the bar are mixed in, since a change left out of the key would leave the
    // old bar on screen. The direction is not mixed by itself, so interface_view_key has to cover
    // the language.
    key.mix(in.before).mix(in.after).mix(in.open);
    // The closure holds copies and no reference to the App, so it can draw nothing that the key
    // above does not know about.
    return ui::lazy(key.value(), [rtl, in] { return episode_bar(rtl, in); });
}

// The tabs' side padding: 10 px, less once the counts are long enough (three digits in every
// tab) to push the strip past the rail, so that no count is squeezed onto a second line.
float rail_tab_padding(bool rtl, std::initializer_list<std::uint64_t> counts) {
    // Counts characters rather than bytes over the three counts, halving each Urdu count on its
    // own. 120, 45 and 30 make 3 + 2 + 2 = 7 in either language.
    std::size_t length = 0;
    for (std::uint64_t count : counts)
        length += count_text(rtl, count).size() / (rtl ? 2 : 1); // Urdu digits take two bytes
    // Up to 7 digits keep the full 10 px, 8 to 10 get 6 px and longer totals 3 px. Three counts of
    // three digits make 9 and so get 6 px.
    return length <= 7 ? 10.0f : length <= 10 ? 6.0f : 3.0f;
}

ui::Element rail_tab_button(bool rtl, RailTab tab, bool chosen, std::string_view label,
                            std::uint64_t count, float padding) {
    const Palette& p = palette();
    ui::Text name = chosen ? bilingual_strong_text_str(label, 12, p.text)
                           : bilingual_text_str(label, 12).color(p.text_faint);
    std::vector<ui::Element> parts;
    parts.push_back(nudge_text(label, std::move(name)));
    parts.push_back(bilingual_text(count_text(rtl, count), 11).color(p.text_faint).wrapping(ui::Wrapping::None));
    // Indexed by the value of the tab, so the order must match RailTab, with Scenes, Characters
    // and Locations as 0, 1 and 2. A new tab needs an entry here, or the lookup runs past the end.
    static constexpr const char* ids[] = {"rail-tab-scenes", "rail-tab-characters", "rail-tab-places"};
    return ui::button(reading_row(rtl, std::move(parts)).spacing(6).align_y(ui::Alignment::Center))
        .height(26.0f)
        .padding(ui::Padding(0, padding))
        .align_y(ui::Alignment::Center)
        .id(ids[static_cast<std::size_t>(tab)])
        .style([chosen](const ui::Theme&, ui::ButtonStatus status) {
            // The chosen tab is tested first, so hovering or pressing it does not change its
            // background. The other tabs have none of their own until the pointer is on them.
            const Palette& q = palette();
            ui::ButtonStyle s;
            s.text_color = q.text;
            s.border.radius = 8;
            if (chosen)
                s.background = q.hover;
            else if (status == ui::ButtonStatus::Hovered)
                s.background = at(q.hover, 0.7f);
            else if (status == ui::ButtonStatus::Pressed)
                s.background = q.pressed;
            return s;
        })
        .on_press(Message(Message::SetRailTab{tab}));
}

// What the tab strip shows: the chosen tab and the three counts.
struct TabStrip {
    RailTab chosen = RailTab::Scenes;
    std::uint64_t scenes = 0;
    std::uint64_t characters = 0;
    std::uint64_t places = 0;
};

ui::Element tab_strip(UiLanguage language, const TabStrip& in) {
    const bool rtl = language == UiLanguage::Urdu;
    const UiText& t = ui_text(language);
    std::vector<ui::Element> tabs;
    // One padding is worked out from all three counts together and given to every tab, so the tabs
    // stay even with each other when one count grows.
    const float padding = rail_tab_padding(rtl, {in.scenes, in.characters, in.places});
    const auto tab = [&](RailTab which, std::size_t label, std::uint64_t count) {
        tabs.push_back(rail_tab_button(rtl, which, in.chosen == which, t.get(label), count, padding));
    };
    tab(RailTab::Scenes, 0, in.scenes);
    tab(RailTab::Characters, 3, in.characters);
    tab(RailTab::Locations, 4, in.places);
    return ui::container(reading_row(rtl, std::move(tabs)).spacing(2).align_y(ui::Alignment::Center))
        .height(34.0f)
        .padding(ui::Padding(0, 8, 8, 8))
        .width(ui::Length::fill())
        .align_x(rtl ? ui::Alignment::End : ui::Alignment::Start);
}

// The footer is built every frame, never lazily: its figures follow the clock (a sprint's
// countdown) and the day (words today, the streak) as well as the App.
ui::Element footer(const App& app, bool rtl, ui::Instant now, std::int64_t today) {
    const Palette& p = palette();
    const UiText& t = ui_text(app.prefs.ui_language);
    std::vector<ui::Element> status;
    // The figures are never cut: a part that does not fit beside the others moves to a line
    // of its own, whole, and no line starts or ends with a separator.
    const std::string separator = footer_separator(app);
    std::vector<ui::Element> parts;
    // The separator goes in before each part except the first, so three parts give five elements
    // and none is left over at the end. The flow relies on this alternation to know which elements
    // are separators.
    for (const std::string& part : footer_status_parts(app, now, today)) {
        if (!parts.empty())
            parts.push_back(bilingual_text(separator, 12).color(p.text_faint).wrapping(ui::Wrapping::None));
        parts.push_back(bilingual_text(part, 12).color(p.text_faint));
    }
    status.push_back(ui::flow(std::move(parts))
                         .separated(true)
                         .reversed(rtl)
                         .line_spacing(2)
                         .align_y(ui::Alignment::Center)
                         .width(ui::Length::fill()));
    status.push_back(ui_icon(icon_bars(), 14, p.text_faint));
    ui::Element button = ui::button(reading_row(rtl, std::move(status))
                                        .spacing(6)
                                        .align_y(ui::Alignment::Center)
                                        .width(ui::Length::fill()))
                             .padding(ui::Padding(4, 8))
                             .width(ui::Length::fill())
                             .style(style_button_ghost)
                             .id("rail-status")
                             .on_press(Message(Message::ShowReport{}));

    // The goal is unsigned and the words written are signed 64-bit, so the comparisons below are
    // made in 64 bits. A day with more words cut than written stays negative and does not pass for
    // a met goal.
    const std::uint32_t goal = app.prefs.daily_goal;
    const std::int64_t written = words_today(app, today);
    const std::uint32_t q = footer_progress(app, today);
    ui::ContainerStyle fill;
    // The success colour needs a goal above zero; without that test, a goal of 0 would count as
    // met with nothing written.
    fill.background = goal > 0 && written >= goal ? p.success : at(p.text_faint, 0.75f * p.text_faint.a);
    fill.border.radius = 2;
    std::vector<ui::Element> bar;
    // The filled part takes q shares and the space after it 1001 - q, so q = 500 fills 500 of 1001
    // shares. footer_progress must not return more than 1001: the subtraction is unsigned and
    // would wrap before it is cut to 16 bits.
    bar.push_back(ui::container(ui::space())
                      .width(ui::Length::fill_portion(static_cast<std::uint16_t>(q)))
                      .height(2.0f)
                      .style(fill));
    bar.push_back(ui::space(ui::Length::fill_portion(static_cast<std::uint16_t>(1001 - q)), ui::Length(2.0f)));
    std::vector<ui::Element> progress;
    progress.push_back(ui::container(reading_row(rtl, std::move(bar)).width(ui::Length::fill()))
                           .width(ui::Length::fill())
                           .id("rail-progress"));
    // Today's words are passed separately, from the live count, so the streak can take in what has
    // just been written.
    const core::WritingStreak streak =
        core::writing_streak(app.editor.script().writing, today, written, goal);
    // A streak of one day gets no mark; the progress line then has the whole width.
    if (streak.current >= 2) {
        // The number and the flame say different things: the flame takes the accent colour only
        // once today itself counts. With a goal of 500 and 300 words written, a streak of 4 shows
        // beside a faint flame; without a goal, one word is enough.
        const bool counts = goal > 0 ? written >= goal : written >= 1;
        std::vector<ui::Element> mark;
        mark.push_back(ui_icon(icon_flame(), 12, counts ? p.accent : p.text_faint));
        mark.push_back(bilingual_text(count_text(rtl, streak.current), 11).color(p.text_faint));
        progress.push_back(with_key_tooltip(
            rtl, ui::container(reading_row(rtl, std::move(mark)).spacing(2).align_y(ui::Alignment::Center)).id("rail-streak"),
            written_days_label(rtl, streak.current), ""));
    }
    ui::Element line = ui::container(reading_row(rtl, std::move(progress))
                                         .spacing(8)
                                         .align_y(ui::Alignment::Center)
                                         .width(ui::Length::fill()))
                           .padding(ui::Padding(0, 8))
                           .width(ui::Length::fill());
    return ui::container(ui::column(with_key_tooltip(rtl, std::move(button), t.get(370), "⇧R"), std::move(line))
                             .spacing(6)
                             .width(ui::Length::fill()))
        .padding(ui::Padding(8, 10))
        .width(ui::Length::fill());
}

ui::Element empty_tab(bool rtl, const UiText& t, std::size_t title, std::size_t hint) {
    return ui::container(side_section_header(rtl, t.get(title), t.get(hint)))
        .width(ui::Length::fill())
        .height(ui::Length::fill())
        .id("rail-empty");
}

} // namespace

// Reads the clock and the day once and passes them on, so all the figures of one build belong to
// the same moment.
ui::Element side_rail(const App& app) { return side_rail(app, ui::Clock::now(), current_local_day()); }

ui::Element side_rail(const App& app, ui::Instant now, std::int64_t today) {
    const bool rtl = app.prefs.ui_language == UiLanguage::Urdu;
    const UiText& t = ui_text(app.prefs.ui_language);
    const std::uint64_t scenes = script_index(app).headings.size();
    // The cast's statistics are collected only for its own tab; the strip needs their number.
    const bool cast_shown = app.main.rail_tab == RailTab::Characters;
    const editor::CharacterList characters = cast_shown ? rail_characters(app) : nullptr;
    const editor::PlaceList places = app.editor.places();
    // Both ways of counting must agree, or the number on the tab would jump when the tab is
    // opened. A null list counts as 0, which also guards the dereference of the list below.
    const std::uint64_t character_count =
        cast_shown ? (characters ? characters->size() : 0) : rail_character_count(app);
    const std::uint64_t place_count = places ? places->size() : 0;

    const TabStrip counts{app.main.rail_tab, scenes, character_count, place_count};
    ViewKey strip_key = interface_view_key(app);
    // Every field of TabStrip is mixed in; a field added to it must be added here too, or the
    // strip would not be rebuilt when only that field changes.
    strip_key.mix(counts.chosen).mix(counts.scenes).mix(counts.characters).mix(counts.places);
    ui::Element strip = ui::lazy(strip_key.value(), [language = app.prefs.ui_language, counts] {
        return tab_strip(language, counts);
    });

    // A list is dereferenced only when its count is not 0, and a null list always counts as 0, so
    // the empty state also covers a list that is not there. Any other tab value falls back to the
    // scenes.
    ui::Element list = [&]() -> ui::Element {
        switch (app.main.rail_tab) {
        case RailTab::Characters:
            return character_count == 0 ? empty_tab(rtl, t, 7, 8) : character_rows(app, *characters);
        case RailTab::Locations:
            return place_count == 0 ? empty_tab(rtl, t, 6, 5) : place_rows(app, *places);
        case RailTab::Scenes:
        default: return scenes == 0 ? empty_tab(rtl, t, 1, 2) : scene_list(app);
        }
    }();
    // The list takes all the height left over, which keeps the divider and footer at the bottom
    // even when the list is short or empty.
    return ui::column(episode_navigation(app, rtl), std::move(strip),
                      ui::container(std::move(list)).width(ui::Length::fill()).height(ui::Length::fill()),
                      ui_divider_h(), footer(app, rtl, now, today))
        .width(ui::Length::fill())
        .height(ui::Length::fill());
}

} // namespace darv::app::panels
