/*
 * Builds small scripts and checks the two report tables drawn from them: one row per scene with
 * its label, heading parts and speakers, and one row per character with scene, cue and word
 * counts. The scene rows are passed on to the cast report.
 */
#include "darv/core/report.h"
#include "support/builders.h"

#include <gtest/gtest.h>

namespace darv::core {
namespace {

using namespace testing;

TEST(Report, SceneRowsFromHeadingsAndCards) {
    Script s = script_of({
        {H, "INT. HOUSE - DAY"},
        {C, "BOB"},
        {D, "Hi."},
        {H, "  Somewhere odd  "},
        {C, "ANA"},
        {H, "EXT. PARK"},
    });
    // Locking the third heading as 7 makes the two before it A7 and B7.
    s.blocks[5].scene_number = "7";
    std::vector<SceneRow> rows = scene_breakdown_rows(s);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(
        rows[0],
        (SceneRow{"A7", "INT.", "HOUSE", "DAY", {"BOB"}, 0, DayNight::Day, IntExt::Interior}));
    // Without a known prefix the whole trimmed line becomes the place.
    EXPECT_EQ(
        rows[1],
        (SceneRow{"B7", "", "Somewhere odd", "", {"ANA"}, 3, DayNight::Other, IntExt::Unmarked}));
    EXPECT_EQ(rows[2],
              (SceneRow{"7", "EXT.", "PARK", "", {}, 5, DayNight::Other, IntExt::Exterior}));
    EXPECT_EQ(SceneRow::from_scenes(s), rows);
}

TEST(Report, CastRowsCountEachSceneOnce) {
    Script s = script_of({
        {H, "INT. A"},
        {C, "BOB"},
        {D, "one two"},
        {C, "ANA"},
        {D, "x"},
        {C, "bob"},
        {D, "three"},
        {H, "INT. B"},
        {C, "Bob"},
        {H, "INT. C"},
        {C, "ANA"},
    });
    std::vector<CastRow> rows = cast_report_rows(s, scene_breakdown_rows(s));
    ASSERT_EQ(rows.size(), 2u);
    // BOB, "bob" and "Bob" count as one character: two scenes, three cues and 2 + 1 words.
    EXPECT_EQ(rows[0], (CastRow{"BOB", 2, 3, 3}));
    EXPECT_EQ(rows[1], (CastRow{"ANA", 2, 2, 1}));
    // Scene counts come from the rows passed in, so an empty list gives 0, while cues and words
    // are still counted from the script.
    EXPECT_EQ(cast_report_rows(s, {}), (std::vector<CastRow>{{"BOB", 0, 3, 3}, {"ANA", 0, 2, 1}}));
}

} // namespace
} // namespace darv::core
