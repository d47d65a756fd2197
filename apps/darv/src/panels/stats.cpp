/*
 * Turns the script's writing log, the live word count and the daily goal into the writing card.
 * words_today, chart_bars and hour_cells only compute figures and tones; the column builders below
 * them turn these into elements, and writing_card sets the columns in two rows. Past days come
 * from the log alone, while today's figure is the live total less the day's starting count, so it
 * moves as the text changes. Tones become colours only in tone_colour, at drawing time.
 */
#include "panels/stats.h"

#include "app/counts.h"
#include "app/message.h"
#include "app/state.h"
#include "kit/buttons.h"
#include "kit/palette.h"
#include "kit/segmented.h"
#include "kit/styles.h"
#include "kit/text.h"
#include "kit/ui_text.h"
#include "sprint/sprint.h"

#include <darv/core/date.h>
#include <darv/core/writing_log.h>

#include <algorithm>
#include <cmath>

namespace darv::app::panels {

// Searches from the end of the log, so if a day stood there twice, the later entry would count.
// With a start of 1200 and 1350 words now, the result is 150. It is negative when more was cut
// than written, so callers must handle that; a day without an entry gives 0.
std::int64_t words_today(const App& app, std::int64_t today) {
    const std::string date = core::civil_date(today);
    const auto& log = app.editor.script().writing;
    for (auto it = log.rbegin(); it != log.rend(); ++it)
        if (it->day == date)
            return sprint::total_words(app) - static_cast<std::int64_t>(it->start);
    return 0;
}

std::array<ChartBar, 14> chart_bars(const std::vector<core::WritingDay>& log, std::int64_t today,
                                    std::int64_t today_words, std::uint32_t goal) {
    std::array<ChartBar, 14> bars{};
    for (std::size_t i = 0; i < bars.size(); ++i) {
        ChartBar& bar = bars[i];
        // Day numbers run from 13 days ago to today, oldest first: with today = 100 the bars stand
        // for 87 to 100, and index 13 is today.
        bar.day = today - 13 + static_cast<std::int64_t>(i);
        if (i == 13) {
            // Today takes the words passed in, not the finish in the log, and a negative day is
            // drawn as an empty one.
            bar.words = std::max<std::int64_t>(today_words, 0);
            continue;
        }
        const std::string date = core::civil_date(bar.day);
        for (const auto& entry : log)
            if (entry.day == date) {
                // Both ends are made signed before subtracting; a day that ended with fewer words
                // than it began would otherwise wrap to a huge number instead of being held at 0.
                bar.words = std::max<std::int64_t>(
                    static_cast<std::int64_t>(entry.finish) - static_cast<std::int64_t>(entry.start),
                    0);
                break;
            }
    }
    // The scale starts at the goal, so days below it do not fill the chart. With a goal of 500 and
    // a best day of 250, that bar is 22 of 44 px high; a best day of 1000 becomes the scale
    // itself.
    std::int64_t scale = goal;
    for (const auto& bar : bars)
        scale = std::max(scale, bar.words);
    // Happens when there is no goal and no day has words; it keeps the division below from being 0
    // / 0.
    if (scale == 0)
        scale = 1;
    for (auto& bar : bars) {
        // Two pixels are the least height, so an empty day still shows as a thin line.
        bar.height = std::max(static_cast<float>(bar.words) / static_cast<float>(scale) * 44.0f, 2.0f);
        bar.tone = goal > 0 && bar.words >= goal ? BarTone::Accent
                   : bar.words > 0               ? BarTone::Faint
                                                 : BarTone::Border;
    }
    return bars;
}

std::array<HourCell, 24> hour_cells(const std::vector<core::WritingDay>& log) {
    const auto totals = core::hour_totals(log);
    // The busiest hour sets the full strength for the others. It becomes 1 when the log has no
    // words, though the loop then skips all hours anyway.
    std::uint64_t most = *std::max_element(totals.begin(), totals.end());
    if (most == 0)
        most = 1;
    const auto best = core::best_writing_hours(log);
    std::array<HourCell, 24> cells{};
    for (std::size_t h = 0; h < 24; ++h) {
        // An hour without words keeps the cell's defaults, even if it lies inside the best window.
        if (totals[h] == 0)
            continue;
        bool in_window = false;
        // The window excludes its end and may run past midnight, so its hours are reduced modulo
        // 24: 22 to 25 covers 22, 23 and 0.
        if (best)
            for (std::uint64_t k = best->first; k < best->second; ++k)
                in_window = in_window || k % 24 == h;
        cells[h].tone = in_window ? BarTone::Accent : BarTone::Faint;
        // Runs from just above 0.25 to 1, so an hour with few words is still visible. Half the
        // busiest hour's words give 0.25 + 0.375 = 0.625.
        cells[h].opacity = 0.25f + 0.75f * static_cast<float>(totals[h]) / static_cast<float>(most);
    }
    return cells;
}

namespace {

ui::Color tone_colour(BarTone tone) {
    const Palette& p = palette();
    switch (tone) {
    case BarTone::Accent: return p.accent;
    case BarTone::Faint: return p.text_faint;
    case BarTone::Border: return p.border;
    }
    // Reached only by a value that is none of the three tones.
    return p.border;
}

ui::Element caption(bool rtl, std::string_view text) {
    return align_start_end(rtl, bilingual_text_str(text, 12).color(palette().text_muted));
}

ui::Element small_line(bool rtl, std::string_view text, ui::Color colour) {
    return align_start_end(rtl, bilingual_text_str(text, 11).color(colour));
}

ui::Element filled(ui::Color colour, float height, float radius = 0) {
    ui::ContainerStyle style;
    style.background = colour;
    style.border.radius = radius;
    return ui::container(ui::space()).width(ui::Length::fill()).height(height).style(style);
}

ui::Element today_column(const App& app, bool rtl, std::int64_t today_words) {
    const Palette& p = palette();
    const UiText& t = ui_text(app.prefs.ui_language);
    const std::uint32_t goal = app.prefs.daily_goal;
    // The cast is made only for a positive count; zero or a negative day shows as a plain 0
    // without the plus sign.
    std::string figure = today_words > 0 ? "+" + count_text(rtl, std::uint64_t(today_words))
                                         : count_text(rtl, 0);
    // The missing goal must be tested first, since a goal of 0 would otherwise be reported as
    // reached.
    ui::Element line = goal == 0 ? small_line(rtl, t.get(374), p.text_faint)
                       : today_words >= goal
                           ? small_line(rtl, t.get(282), p.success)
                           : small_line(rtl, goal_words_label(rtl, goal), p.text_faint);
    return ui::column(caption(rtl, t.get(262)),
                      align_start_end(rtl, bilingual_label(figure, 24, p.text, true)),
                      std::move(line))
        .spacing(4)
        .width(ui::Length::fill_portion(2));
}

ui::Element sprint_row(const App& app, bool rtl, ui::Instant now) {
    const Palette& p = palette();
    const UiText& t = ui_text(app.prefs.ui_language);
    if (!app.sprint) {
        std::vector<ui::Element> buttons;
        // The minutes serve both as the label and as the length sent in StartSprint, so the two
        // cannot differ.
        for (std::uint32_t minutes : {15u, 25u, 45u}) {
            ButtonSpec spec;
            spec.label = count_text(rtl, minutes) + " " + std::string(t.get(367));
            spec.on_press = Message(Message::StartSprint{minutes});
            spec.variant = ButtonVariant::Secondary;
            spec.rtl = rtl;
            buttons.push_back(ui_button(std::move(spec)));
        }
        return align_start_end(rtl, reading_row(rtl, std::move(buttons)).spacing(6));
    }
    ui::Element line = bilingual_text(sprint::sprint_line(app, now), 12).color(p.text);
    ui::Element stop = ui::button(bilingual_text_str(t.get(359), 12).color(p.text_muted))
                           .padding(ui::Padding(5, 10))
                           .style(style_button_ghost)
                           .on_press(Message(Message::StopSprint{}));
    std::vector<ui::Element> parts;
    parts.push_back(std::move(line));
    parts.push_back(std::move(stop));
    return align_start_end(
        rtl, reading_row(rtl, std::move(parts)).spacing(8).align_y(ui::Alignment::Center));
}

ui::Element goal_column(const App& app, bool rtl, ui::Instant now) {
    const UiText& t = ui_text(app.prefs.ui_language);
    ui::Element goals = segmented_control_daily_goal(
        rtl, app.prefs.daily_goal, true,
        [](std::uint32_t v) { return std::any(Message(Message::SetDailyGoal{v})); });
    return ui::column(caption(rtl, t.get(279)), align_start_end(rtl, std::move(goals)),
                      caption(rtl, t.get(358)), sprint_row(app, rtl, now))
        .spacing(8)
        .width(ui::Length::fill_portion(3));
}

ui::Element chart_column(const App& app, bool rtl, std::int64_t today, std::int64_t today_words) {
    const Palette& p = palette();
    const UiText& t = ui_text(app.prefs.ui_language);
    std::vector<ui::Element> days;
    for (const ChartBar& bar : chart_bars(app.editor.script().writing, today, today_words,
                                          app.prefs.daily_goal)) {
        const std::string date = core::civil_date(bar.day);
        // Takes what follows the last hyphen of the date and reads it as a number, which also
        // drops a leading zero: "05" becomes 5 before it is written in the interface's digits.
        const std::uint64_t day_of_month =
            static_cast<std::uint64_t>(std::stoul(date.substr(date.rfind('-') + 1)));
        // The space above takes what the bar leaves, which sets the bars on a common base line.
        // The height of 44 matches the tallest bar chart_bars can give, so the two must change
        // together.
        ui::Element area = ui::column(ui::space(ui::Length::fill(), ui::Length::fill()),
                                      filled(tone_colour(bar.tone), bar.height, 2))
                               .height(44)
                               .width(ui::Length::fill());
        ui::Element label = ui::container(bilingual_text(count_text(rtl, day_of_month), 10)
                                              .color(p.text_faint))
                                .width(ui::Length::fill())
                                .align_x(ui::Alignment::Center);
        days.push_back(ui::column(std::move(area), std::move(label))
                           .spacing(4)
                           .width(ui::Length::fill_portion(1)));
    }
    return ui::column(caption(rtl, t.get(281)), reading_row(rtl, std::move(days)).spacing(4))
        .spacing(8)
        .width(ui::Length::fill_portion(4));
}

ui::Element streak_column(const App& app, bool rtl, std::int64_t today, std::int64_t today_words) {
    const Palette& p = palette();
    const UiText& t = ui_text(app.prefs.ui_language);
    const core::WritingStreak streak = core::writing_streak(app.editor.script().writing, today,
                                                            today_words, app.prefs.daily_goal);
    // The second line names the longest streak only when it beats the current one. When the
    // current streak is the longest, the line stays empty, and the prompt text appears only when
    // both are 0.
    std::string line = streak.longest > streak.current ? longest_streak_label(rtl, streak.longest)
                       : streak.current > 0            ? std::string()
                                                       : std::string(t.get(350));
    return ui::column(caption(rtl, t.get(343)),
                      align_start_end(rtl, bilingual_label(days_label(rtl, streak.current), 18,
                                                           streak.current == 0 ? p.text_faint
                                                                               : p.text,
                                                           true)),
                      small_line(rtl, line, p.text_faint))
        .spacing(4)
        .width(ui::Length::fill_portion(2));
}

ui::Element hours_column(const App& app, bool rtl) {
    const Palette& p = palette();
    const UiText& t = ui_text(app.prefs.ui_language);
    const auto& log = app.editor.script().writing;
    std::vector<ui::Element> cells;
    for (const HourCell& cell : hour_cells(log)) {
        ui::Color colour = tone_colour(cell.tone);
        // The border tone keeps its own alpha; the other tones show an hour's share of words
        // through their opacity.
        if (cell.tone != BarTone::Border)
            colour.a = cell.opacity;
        cells.push_back(ui::container(filled(colour, 16, 2)).width(ui::Length::fill_portion(1)));
    }
    std::vector<ui::Element> labels;
    // Four labels of six shares each span the 24 cells above, so each label starts about where its
    // hour does.
    for (unsigned hour : {0u, 6u, 12u, 18u})
        labels.push_back(
            ui::container(align_start_end(rtl, bilingual_text(hour_label(rtl, hour), 10)
                                                   .color(p.text_faint)))
                .width(ui::Length::fill_portion(6)));
    const auto best = core::best_writing_hours(log);
    // The end of the window is brought back into the day for the label: a window of 22 to 25 is
    // passed on as 22 and 1.
    ui::Element line =
        best ? small_line(rtl,
                          writing_hours_label(rtl, static_cast<unsigned>(best->first),
                                              static_cast<unsigned>(best->second % 24)),
                          p.text_muted)
             : small_line(rtl, t.get(354), p.text_faint);
    return ui::column(caption(rtl, t.get(353)), reading_row(rtl, std::move(cells)).spacing(2),
                      reading_row(rtl, std::move(labels)), std::move(line))
        .spacing(6)
        .width(ui::Length::fill_portion(7));
}

} // namespace

ui::Element writing_card(const App& app, ui::Instant now, std::int64_t today) {
    const bool rtl = app.prefs.ui_language == UiLanguage::Urdu;
    // Worked out once and shared, so the figure, the last bar of the chart and the streak agree
    // with each other.
    const std::int64_t today_words = words_today(app, today);
    std::vector<ui::Element> first;
    first.push_back(today_column(app, rtl, today_words));
    first.push_back(goal_column(app, rtl, now));
    first.push_back(chart_column(app, rtl, today, today_words));
    std::vector<ui::Element> second;
    second.push_back(streak_column(app, rtl, today, today_words));
    second.push_back(hours_column(app, rtl));
    ui::ContainerStyle line;
    line.background = palette().border;
    return ui::container(
               ui::column(reading_row(rtl, std::move(first)).spacing(24).align_y(ui::Alignment::Center),
                          ui::container(ui::space()).width(ui::Length::fill()).height(1).style(line),
                          reading_row(rtl, std::move(second)).spacing(24))
                   .spacing(14))
        .padding(ui::Padding(14, 16))
        .width(ui::Length::fill())
        .style(style_card)
        .id("writing-card");
}

} // namespace darv::app::panels
