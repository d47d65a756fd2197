/*
 * Checks the figures behind the writing log's display: words written today, the bars of the daily
 * chart and the cells of the hourly one. Log entries are made by hand around a fixed day number,
 * so the real date plays no part. The word count is read from an App with a script in it, while
 * the two charts are worked out from the log and plain numbers.
 */
#include "panels/stats.h"

#include "app/message.h"
#include "input/support/app_fixture.h"

#include <darv/core/date.h>

#include <gtest/gtest.h>

namespace darv::app::panels {
namespace {

using core::BlockKind;
using testing::app_with;
using testing::script_of;

constexpr std::int64_t today = 20000;

core::WritingDay day(std::int64_t number, std::uint32_t start, std::uint32_t finish) {
    core::WritingDay d;
    d.day = core::civil_date(number);
    d.start = start;
    d.finish = finish;
    return d;
}

TEST(WritingStats, WordsTodayCountsFromTodaysEntryOnly) {
    core::Script script = script_of({{BlockKind::Action, "one two three four five"}});
    App app = app_with(script);
    EXPECT_EQ(words_today(app, today), 0) << "no entry for today: nothing counts yet";
    script.writing = {day(today - 1, 0, 2), day(today, 2, 2)};
    App logged = app_with(script);
    // The script has 5 words and today's entry starts at 2, so 5 - 2 = 3; yesterday's entry adds
    // nothing.
    EXPECT_EQ(words_today(logged, today), 3);
    script.writing = {day(today, 9, 9)};
    App deleted = app_with(script);
    // 5 - 9 = -4: a day of cutting stays negative and is not raised to 0.
    EXPECT_EQ(words_today(deleted, today), -4);
}

TEST(WritingStats, ChartBarsScaleToTheBusiestDayOrTheGoal) {
    // Goal 500 met today: today's bar is accent and full height.
    auto bars = chart_bars({day(today - 2, 0, 250)}, today, 500, 500);
    // Today is the last bar, at 13, so the entry two days back is at 11.
    EXPECT_EQ(bars[13].day, today);
    EXPECT_EQ(bars[13].tone, BarTone::Accent);
    EXPECT_FLOAT_EQ(bars[13].height, 44);
    EXPECT_EQ(bars[11].tone, BarTone::Faint);
    // 250 of 500 is half of the full height of 44.
    EXPECT_FLOAT_EQ(bars[11].height, 22);
    EXPECT_EQ(bars[0].tone, BarTone::Border);
    EXPECT_FLOAT_EQ(bars[0].height, 2);

    // Deleting more than was written shows the minimum bar; nothing anywhere keeps scale 1.
    auto empty = chart_bars({}, today, -30, 0);
    for (const auto& bar : empty) {
        EXPECT_EQ(bar.tone, BarTone::Border);
        EXPECT_FLOAT_EQ(bar.height, 2);
    }
    // Without a goal no bar is accent.
    auto no_goal = chart_bars({day(today - 1, 0, 900)}, today, 10, 0);
    EXPECT_EQ(no_goal[12].tone, BarTone::Faint);
}

TEST(WritingStats, HourCellsMarkABestWindowThatRunsPastMidnight) {
    std::vector<core::WritingDay> log;
    for (int i = 0; i < 3; ++i) {
        core::WritingDay d = day(today - 3 + i, 0, 400);
        d.hours[23] = 100;
        d.hours[0] = 100;
        d.hours[1] = 100;
        d.hours[12] = 10;
        log.push_back(d);
    }
    const auto cells = hour_cells(log);
    for (std::size_t h : {23u, 0u, 1u})
        EXPECT_EQ(cells[h].tone, BarTone::Accent) << h;
    EXPECT_EQ(cells[12].tone, BarTone::Faint);
    // Hour 12 has a tenth of the busiest hour's words, 10 against 100, which gives 0.25 + 0.075 =
    // 0.325.
    EXPECT_FLOAT_EQ(cells[12].opacity, 0.25f + 0.75f * 0.1f);
    EXPECT_EQ(cells[5].tone, BarTone::Border);
}

} // namespace
} // namespace darv::app::panels
