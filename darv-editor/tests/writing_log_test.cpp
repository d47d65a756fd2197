/*
 * Tests the daily writing log: how log_writing turns successive word totals into words gained per
 * hour, and how a shift moves one day's baseline. The first call for a day sets its start and
 * finish, and later calls add to the hour they name. Each day is measured against its own entry,
 * and entries stay sorted by day whatever order they arrive in.
 */
#include "darv/editor/editor.h"
#include "darv/editor/writing_log.h"
#include "support/marked_text.h"

#include <gtest/gtest.h>

#include <string>

namespace darv::editor {
namespace {

// A script of `words` one-letter words in one block.
Editor with_words(std::size_t words) {
    std::string text;
    for (std::size_t i = 0; i < words; ++i) {
        text += "w ";
    }
    core::Script script;
    script.blocks.push_back(core::make_block(core::BlockKind::Action, text));
    return Editor(std::move(script));
}

TEST(LogWriting, CountsGainsAboveTheDaysHighWaterMark) {
    Editor editor = with_words(0);
    editor.log_writing("2024-03-01", 9, 1000);
    const auto& log = editor.script().writing;
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].start, 1000u);
    EXPECT_EQ(log[0].finish, 1000u);
    editor.log_writing("2024-03-01", 14, 1120);
    EXPECT_EQ(log[0].hours[14], 120u);
    // A falling total lowers finish but takes nothing away from the hours.
    editor.log_writing("2024-03-01", 15, 1050);
    EXPECT_EQ(log[0].hours[15], 0u);
    EXPECT_EQ(log[0].finish, 1050u);
    // The day's highest total so far is 1120, so 1130 gains 10 words, not the 80 above the last
    // finish.
    editor.log_writing("2024-03-01", 15, 1130);
    EXPECT_EQ(log[0].hours[15], 10u);
    // Hour 24 lies outside the day, yet the total still reaches finish.
    editor.log_writing("2024-03-01", 24, 2000);
    EXPECT_EQ(log[0].finish, 2000u);
    EXPECT_EQ(editor.change_count(), 0u);
}

TEST(LogWriting, CountsTheScriptAndCapsTheTotal) {
    Editor editor = with_words(3);
    // The total passed in is 0, so the start of 3 comes from the script's own words.
    editor.log_writing("2024-03-01", 0, 0);
    EXPECT_EQ(editor.script().writing[0].start, 3u);
    // The total is held at the largest unsigned 32-bit value instead of wrapping round.
    editor.log_writing("2024-03-02", 0, 5'000'000'000ULL);
    EXPECT_EQ(editor.script().writing[1].start, 4'294'967'295u);
}

// One entry per day, in day order: a day recorded again (clock set back) updates its entry.
TEST(LogWriting, KeepsOneEntryPerDayInDayOrder) {
    Editor editor = with_words(0);
    editor.log_writing("2024-03-02", 10, 100);
    editor.log_writing("2024-03-01", 10, 90);
    editor.log_writing("2024-03-02", 11, 150);
    // The gain is 95 - 90 = 5, measured within the earlier day and not against the later day's
    // 150.
    editor.log_writing("2024-03-01", 12, 95);
    const auto& log = editor.script().writing;
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].day, "2024-03-01");
    EXPECT_EQ(log[0].hours[12], 5u);
    EXPECT_EQ(log[1].day, "2024-03-02");
    EXPECT_EQ(log[1].hours[11], 50u);
}

TEST(ShiftCounts, MovesTheGivenDaysBaseline) {
    std::vector<core::WritingDay> log(1);
    log[0].day = "2024-03-01";
    log[0].start = 30;
    log[0].finish = 900;
    // start stops at 0, since 30 - 50 would go below it, while finish becomes 900 - 50 = 850.
    shift_counts(log, "2024-03-01", -50);
    EXPECT_EQ(log[0].start, 0u);
    EXPECT_EQ(log[0].finish, 850u);
    // The log has no entry for this day, so nothing moves.
    shift_counts(log, "2024-03-02", 10);
    EXPECT_EQ(log[0].finish, 850u);
    shift_counts(log, "2024-03-01", 5'000'000'000LL);
    EXPECT_EQ(log[0].finish, 4'294'967'295u);
    std::vector<core::WritingDay> empty;
    shift_counts(empty, "2024-03-01", 1);
    EXPECT_TRUE(empty.empty());

    // A day recorded before a later one (the clock set back) is shifted, not the newest.
    Editor editor(testing::script_from_marked("A: one two three"));
    editor.log_writing("2024-03-05", 9, 0);
    editor.log_writing("2024-03-04", 9, 0);
    ASSERT_EQ(editor.script().writing.back().day, "2024-03-05");
    // Both days start at 3, the words in the script. Only the named day moves, to 3 + 7 = 10,
    // although the other is last in the log.
    editor.shift_writing_counts("2024-03-04", 7);
    EXPECT_EQ(editor.script().writing[0].start, 10u);
    EXPECT_EQ(editor.script().writing[0].finish, 10u);
    EXPECT_EQ(editor.script().writing[1].start, 3u);
}

} // namespace
} // namespace darv::editor
