// A writer opens find and replace with nothing selected and types the search, Tab, then the
// replacement; with a word selected, Ctrl+H takes the word and the writer types the replacement
// at once. A search typed on past its last match leaves no match highlighted on the page.

#include "journeys/support/journey.h"

#include <darv/layout/locate.h>

#include <gtest/gtest.h>

#include <string>

namespace darv::app::journeys {
namespace {

void open_abbey(Journey& j) {
    const auto path = j.documents() / "abbey.fountain";
    write_file(path, "INT. ABBEY - DAY\n\nThe abbot reads. Then ab again.\n");
    j.restart({path.string()});
}

TEST(FindBarJourney, CtrlHWithNothingSelectedTakesTheSearchFirstAndTabLeadsOnToTheReplacement) {
    Journey j;
    open_abbey(j);
    ASSERT_TRUE(j.app().editor.selection().is_empty());
    j.press("Ctrl+H");
    ASSERT_TRUE(j.app().find.replace_open) << j.where();
    j.type("ab");
    j.press("Tab");
    j.type("cd");
    EXPECT_EQ(j.app().find.query, "ab") << j.where();
    EXPECT_EQ(j.app().find.replacement, "cd") << j.where();
    EXPECT_EQ(j.text_of("find-input"), "ab") << j.where();
    EXPECT_EQ(j.text_of("replace-input"), "cd") << j.where();
    j.press("Escape");

    // A selected word fills the search: the replacement is typed straight away.
    j.press("Ctrl+Home");
    j.press("Down");
    j.press("Home");
    for (int i = 0; i < 3; ++i)
        j.press("Shift+Right");
    j.press("Ctrl+H");
    EXPECT_EQ(j.app().find.query, "The") << j.where();
    j.type("A");
    EXPECT_EQ(j.app().find.query, "The") << j.where();
    EXPECT_EQ(j.app().find.replacement, "A") << j.where();
    j.click("find-replace-all");
    // Without whole words "Then" holds "The" too.
    EXPECT_EQ(j.script().blocks[1].text, "A abbot reads. An ab again.") << j.where();
}

// The colour of the window's pixel at a point of page 0, in page points.
std::array<std::uint8_t, 3> abbey_page_pixel(Journey& j, float x, float y) {
    return PagePixels(j).colour(0, x, y).value_or(std::array<std::uint8_t, 3>{0, 0, 0});
}

TEST(FindBarJourney, TheLastMatchsHighlightGoesWhenTheSearchFindsNothing) {
    Journey j;
    open_abbey(j);
    j.press("Ctrl+F");
    j.type("abbot");
    ASSERT_EQ(j.app().find.matches.size(), 1u) << j.where();
    const editor::FindMatch match = j.app().find.matches.front();
    const std::vector<layout::Highlight> rects = layout::selection_rects(
        j.app().pages.paginated, match.block, match.start, match.block, match.end);
    ASSERT_FALSE(rects.empty());
    const float x = rects.front().x0 + 1;
    const float y = rects.front().y0 + 1;
    const auto lit = abbey_page_pixel(j, x, y);
    EXPECT_NE(lit, (std::array<std::uint8_t, 3>{255, 255, 255})) << j.where();

    j.type("x");
    EXPECT_TRUE(j.shows("No matches")) << j.where() << "\n" << j.screen_texts();
    EXPECT_TRUE(j.app().editor.selection().is_empty()) << j.where();
    EXPECT_EQ(abbey_page_pixel(j, x, y), (std::array<std::uint8_t, 3>{255, 255, 255})) << j.where();

    // Back to a match: it is highlighted again.
    j.press("Backspace");
    EXPECT_EQ(abbey_page_pixel(j, x, y), lit) << j.where();
}

} // namespace
} // namespace darv::app::journeys
