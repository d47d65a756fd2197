/*
 * Checks the figures drawn from a writing log: the best hours to write, the words per hour of day
 * and the streak of days that met the goal. The log entries are built by day_with, either from
 * words per hour or from a start and finish total, whose difference is the day's gain. Dates for
 * streaks are day numbers, so consecutive days differ by 1.
 */
#include "darv/core/date.h"
#include "darv/core/writing_log.h"

#include <gtest/gtest.h>

#include <limits>

namespace darv::core {
namespace {

// Hours not listed keep their default value. The index is not checked here, so h must be an hour
// from 0 to 23.
WritingDay day_with(std::string day, std::initializer_list<std::pair<int, std::uint32_t>> hours,
                    std::uint32_t start = 0, std::uint32_t finish = 0) {
    WritingDay d;
    d.day = std::move(day);
    for (auto [h, words] : hours) {
        d.hours[std::size_t(h)] = words;
    }
    d.start = start;
    d.finish = finish;
    return d;
}

using Hours = std::optional<std::pair<std::uint64_t, std::uint64_t>>;

TEST(WritingLog, BestHours) {
    using Log = std::vector<WritingDay>;
    struct Case {
        std::string_view name;
        Log log;
        Hours hours;
    };
    // A result is a start and an exclusive end, and the end runs past 24 when the window crosses
    // midnight: 23 to 25 covers hours 23 and 0. Two active days are too few even with 10000 words,
    // and 299 words are too few over three. Hours 2 and 14 tie at 150 words, and the earlier wins.
    // The window 10 to 13 spans an empty hour because it holds 210 + 200 words.
    const Case cases[] = {
        {"two active days", {day_with("a", {{9, 5000}}), day_with("b", {{9, 5000}})}, std::nullopt},
        {"299 words",
         {day_with("a", {{9, 100}}), day_with("b", {{9, 100}}), day_with("c", {{9, 99}})},
         std::nullopt},
        {"300 words at nine",
         {day_with("a", {{9, 100}}), day_with("b", {{9, 100}}), day_with("c", {{9, 100}}),
          day_with("d", {})},
         Hours{{9, 10}}},
        {"equal hours 2 and 14",
         {day_with("a", {{2, 100}}), day_with("b", {{14, 100}}),
          day_with("c", {{2, 50}, {14, 50}})},
         Hours{{2, 3}}},
        {"across midnight",
         {day_with("a", {{23, 100}}), day_with("b", {{0, 100}}), day_with("c", {{23, 100}})},
         Hours{{23, 25}}},
        {"three hours from 23",
         {day_with("a", {{23, 100}}), day_with("b", {{0, 100}}), day_with("c", {{1, 100}})},
         Hours{{23, 26}}},
        {"window with a gap",
         {day_with("a", {{10, 200}}), day_with("b", {{12, 200}}), day_with("c", {{10, 10}})},
         Hours{{10, 13}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(best_writing_hours(c.log), c.hours);
    }
    std::vector<WritingDay> log = {day_with("a", {{1, 4}, {5, 6}}), day_with("b", {{5, 1}})};
    std::array<std::uint64_t, 24> totals{};
    totals[1] = 4;
    totals[5] = 7;
    EXPECT_EQ(hour_totals(log), totals);
    EXPECT_EQ(hour_totals({}), (std::array<std::uint64_t, 24>{}));
}

TEST(WritingLog, Streaks) {
    // Days of March 2024 as gains finish - start.
    auto gain = [](int day, std::int64_t words) {
        // The zero is part of the prefix, so only days 1 to 9 give a proper date.
        std::string text = "2024-03-0" + std::to_string(day);
        // Starting at 1000 leaves room for a loss: -5 words finish at 995, still in range for an
        // unsigned total.
        return day_with(text, {}, 1000, std::uint32_t(1000 + words));
    };
    // Day zero stands for the day before 1 March, so march + 4 is 4 March.
    std::int64_t march = *parse_iso_date("2024-03-00");
    std::vector<WritingDay> goal_log = {gain(1, 600), gain(2, 500), gain(3, 499)};
    struct Case {
        std::string_view name;
        std::vector<WritingDay> log;
        int today;
        std::int64_t today_words;
        std::uint32_t goal;
        WritingStreak streak;
    };
    // Each streak is the current run, then the longest. With a goal of 500, the gains 600, 500 and
    // 499 make a run of two. On day 3 it survives while today is still short, and on day 4 it is
    // broken. Today's entry gives way to today_words: 900 logged but 10 passed in does not
    // qualify.
    const Case cases[] = {
        {"last qualifying day before yesterday", goal_log, 4, 0, 500, {0, 2}},
        {"run reaching yesterday survives", goal_log, 3, 0, 500, {2, 2}},
        {"today's words extend it", goal_log, 3, 500, 500, {3, 3}},
        {"no goal: any gain", {gain(1, 1), gain(2, -5), gain(3, 2)}, 4, 0, 0, {1, 1}},
        {"loss does not qualify", {gain(1, 3), gain(2, -5)}, 3, 0, 0, {0, 1}},
        {"future and undated entries ignored",
         {gain(1, 10), gain(2, 10), day_with("someday", {}, 0, 50), gain(9, 10)},
         3,
         0,
         0,
         {2, 2}},
        {"empty log, today qualifies", {}, 5, 10, 0, {1, 1}},
        {"empty log, nothing today", {}, 5, 0, 0, {0, 0}},
        {"today's entry uses today's words", {gain(4, 0)}, 4, 700, 500, {1, 1}},
        {"today's entry below goal", {gain(3, 900), gain(4, 900)}, 4, 10, 500, {1, 1}},
        {"longest older run", {gain(1, 5), gain(2, 5), gain(3, 5), gain(6, 5)}, 7, 0, 0, {1, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(writing_streak(c.log, march + c.today, c.today_words, c.goal), c.streak);
    }
}

TEST(WritingLog, StreakAtTheEdgesOfTheCalendar) {
    std::int64_t max64 = std::numeric_limits<std::int64_t>::max();
    std::int64_t min64 = std::numeric_limits<std::int64_t>::min();
    // Today has no following day here and no preceding one in the next check, so stepping a day
    // either way must not overflow.
    EXPECT_EQ(writing_streak({}, max64, 1, 0), (WritingStreak{1, 1}));
    EXPECT_EQ(writing_streak({}, min64, 1, 0), (WritingStreak{1, 1}));
    // The day before the last one is written as text and must parse back to the same number to
    // join today's run.
    WritingDay last = day_with(civil_date(max64 - 1), {}, 0, 5);
    EXPECT_EQ(writing_streak({last}, max64, 5, 0), (WritingStreak{2, 2}));
}

} // namespace
} // namespace darv::core
