#include "support/fonts.h"
#include "support/scripts.h"

#include <darv/layout/display.h>
#include <darv/layout/locate.h>
#include <darv/layout/scene_lengths.h>
#include <darv/layout/typesetter.h>

#include <gtest/gtest.h>

#include <cmath>

namespace darv::layout {
namespace {

using core::BlockKind;
using testing::action_lines;
using testing::make_typesetter;
using testing::script_of;

class Locate : public ::testing::Test {
protected:
    Typesetter ts = make_typesetter();
};

TEST_F(Locate, CaretsAndClicks) {
    core::Script script = script_of({{BlockKind::Action, "First line."},
                                     {BlockKind::Action, "Second."},
                                     {BlockKind::Character, "straße"}});
    PaginatedScript p = paginate(ts, script);
    // Block 1 starts after a blank line: top 72 + 12 + 12.
    const CaretRect caret = caret_rect(p, 1, 3);
    ASSERT_TRUE(caret.found);
    EXPECT_EQ(caret.page, 0u);
    EXPECT_FLOAT_EQ(caret.x, 108 + 3 * 7.1953125f);
    EXPECT_FLOAT_EQ(caret.top, 96);
    EXPECT_FLOAT_EQ(caret.bottom, 108);
    EXPECT_FALSE(caret_rect(p, 9, 0).found);
    EXPECT_EQ(find_caret_rect(p, 9, 0), std::nullopt);
    // Offsets past the text are clamped.
    EXPECT_EQ(caret_rect(p, 1, 99).x, caret_rect(p, 1, 7).x);
    // The upper-cased cue maps its source offsets through the map: "ß" is two letters wide.
    EXPECT_FLOAT_EQ(caret_rect(p, 2, 4).x, 266.4f + 4 * 7.1953125f);
    EXPECT_FLOAT_EQ(caret_rect(p, 2, 6).x, 266.4f + 6 * 7.1953125f);
    EXPECT_FLOAT_EQ(caret_rect(p, 2, 7).x, 266.4f + 7 * 7.1953125f);

    // Below the last line lands on the last line; between lines the nearer one, upper on ties.
    EXPECT_EQ(hit_test_line(p, 0, 266.4f + 7.1953125f * 2.2f, 500), (BlockOffset{2, 2}));
    EXPECT_EQ(hit_test_line(p, 0, 108, 90), (BlockOffset{0, 0}));
    EXPECT_EQ(hit_test_line(p, 0, 108, 90.1f), (BlockOffset{1, 0}));
    EXPECT_EQ(hit_test_line(p, 5, 108, 90), std::nullopt);
    EXPECT_EQ(word_range_at_point(p, 0, 108 + 8, 78), (BlockRange{0, 0, 5}));
}

TEST_F(Locate, LinesAboveAndBelowAcrossPages) {
    core::Script script =
        script_of({{BlockKind::Action, action_lines(54)}, {BlockKind::Action, "Next page."}});
    PaginatedScript p = paginate(ts, script);
    ASSERT_EQ(p.pages.size(), 2u);
    const CaretRect last_on_first = caret_rect(p, 0, p.offset_maps[0].source_len);
    ASSERT_EQ(last_on_first.page, 0u);
    auto below = line_above_or_below(p, last_on_first, true);
    ASSERT_TRUE(below);
    EXPECT_EQ(below->page, 1u);
    EXPECT_EQ(below->block, 1u);
    auto above = line_above_or_below(p, caret_rect(p, 1, 0), false);
    ASSERT_TRUE(above);
    EXPECT_EQ(above->page, 0u);
    EXPECT_EQ(above->line, 53u);
    EXPECT_FALSE(line_above_or_below(p, caret_rect(p, 1, 0), true));
    EXPECT_FALSE(line_above_or_below(p, caret_rect(p, 0, 0), false));
}

TEST_F(Locate, SelectionRects) {
    core::Script script = script_of({{BlockKind::Action, "Alpha"}, {BlockKind::Action, "Beta"}});
    PaginatedScript p = paginate(ts, script);
    // End of one block to the start of the next: one 6-point marker.
    auto marker = selection_rects(p, {0, 5}, {1, 0});
    ASSERT_EQ(marker.size(), 1u);
    EXPECT_FLOAT_EQ(marker[0].x1 - marker[0].x0, 6);
    EXPECT_FLOAT_EQ(marker[0].x0, 108 + 5 * 7.1953125f);
    auto both = selection_rects(p, 0, 1, 1, 2);
    ASSERT_EQ(both.size(), 2u);
    EXPECT_FLOAT_EQ(both[0].x0, 108 + 7.1953125f);
    EXPECT_FLOAT_EQ(both[0].x1, 108 + 5 * 7.1953125f);
    EXPECT_FLOAT_EQ(both[1].x1, 108 + 2 * 7.1953125f);
    EXPECT_TRUE(selection_rects(p, {1, 2}, {1, 2}).empty());
}

TEST_F(Locate, HighlightRectsSpanTheTextOfWholeBlocks) {
    core::Script script = script_of({{BlockKind::Action, "Alpha"},
                                     {BlockKind::Character, "Edward"},
                                     {BlockKind::Dialogue, ""}});
    PaginatedScript p = paginate(ts, script);
    auto rects = highlight_rects(p, {1, 2});
    ASSERT_EQ(rects.size(), 1u); // the empty dialogue has no extent
    EXPECT_FLOAT_EQ(rects[0].x0, 266.4f - 2);
    EXPECT_FLOAT_EQ(rects[0].x1, 266.4f + 6 * 7.1953125f + 2);
    EXPECT_FLOAT_EQ(rects[0].y1 - rects[0].y0, 12);
    EXPECT_TRUE(highlight_rects(p, {}).empty());
}

TEST_F(Locate, LengthsInPages) {
    // 27 lines fill half of the first page's 648-point text area.
    core::Script script = script_of({{BlockKind::SceneHeading, "INT. ONE"},
                                     {BlockKind::Action, action_lines(25)},
                                     {BlockKind::SceneHeading, "INT. TWO"},
                                     {BlockKind::Action, "x"}});
    script.blocks[2].page_break_before = true;
    PaginatedScript p = paginate(ts, script);
    ASSERT_EQ(p.pages.size(), 2u);
    // Page 2: heading (12) + blank (12) + one line: 36 of 648.
    EXPECT_FLOAT_EQ(p.length_in_pages(), 1 + 36.0f / 648);
    auto lengths = scene_page_lengths(p, {0, 2});
    ASSERT_EQ(lengths.size(), 2u);
    EXPECT_FLOAT_EQ(lengths[0], 1);
    EXPECT_NEAR(lengths[1], 36.0f / 648, 1e-6);
    EXPECT_EQ(paginate(ts, core::Script{}).length_in_pages(), 0);
    EXPECT_EQ(page_labels(p)[1], (PageLabelEntry{2, "2", false}));

    // A title page before them is no page of the script's length, nor of its scenes'.
    script.title.fields.push_back({"title", "The River", {}});
    PaginatedScript titled = paginate(ts, script);
    ASSERT_EQ(titled.pages.size(), 3u);
    ASSERT_FALSE(titled.pages[0].numbered);
    EXPECT_FLOAT_EQ(titled.length_in_pages(), 1 + 36.0f / 648);
    EXPECT_EQ(scene_page_lengths(titled, {0, 2}), lengths);
    script.blocks.clear();
    EXPECT_EQ(paginate(ts, script).length_in_pages(), 0) << "only the title page";
}

// The board asks for the cards near its view only: each range gives what the whole list gives
// there, also where the next heading has no place on a page (block 99 is past the script).
TEST_F(Locate, LengthsOfSomeScenesAgreeWithTheWholeList) {
    core::Script script;
    for (int i = 0; i < 12; ++i) {
        script.blocks.push_back(core::make_block(BlockKind::SceneHeading, "INT. ROOM " + std::to_string(i)));
        script.blocks.push_back(core::make_block(BlockKind::Action, action_lines(1 + i * 7 % 30)));
    }
    PaginatedScript p = paginate(ts, script);
    ASSERT_GT(p.pages.size(), 2u);
    const std::vector<std::uint64_t> headings{0, 2, 4, 99, 6, 8, 10, 12, 14, 99, 99, 16, 18, 20, 22, 99};
    const std::vector<float> whole = scene_page_lengths(p, headings);
    ASSERT_EQ(whole.size(), headings.size());
    for (std::size_t first = 0; first <= headings.size(); ++first)
        for (std::size_t end = first; end <= headings.size() + 1; ++end) {
            SCOPED_TRACE(std::to_string(first) + " to " + std::to_string(end));
            const std::vector<float> some = scene_page_lengths_between(p, headings, first, end);
            const std::size_t last = std::min(end, headings.size());
            ASSERT_EQ(some.size(), last - first);
            for (std::size_t i = first; i < last; ++i)
                EXPECT_EQ(some[i - first], whole[i]);
        }
}

TEST(Display, WatermarkAlongTheDiagonal) {
    Typesetter ts = make_typesetter();
    EXPECT_FALSE(watermark_transform(612, 792, **layout_plain_text(ts, "   ")));
    auto word = layout_plain_text(ts, "  DRAFT ");
    ASSERT_TRUE(word);
    const TextLayout& l = **word;
    EXPECT_EQ(l.text, "\u200EDRAFT");
    EXPECT_EQ(l.lines.size(), 1u);
    EXPECT_EQ(l.lines[0].runs[0].colour, (Rgba{0, 0, 0, 26}));
    EXPECT_FLOAT_EQ(l.lines[0].runs[0].size, 72);
    auto t = watermark_transform(612, 792, l);
    ASSERT_TRUE(t);
    const double theta = std::atan(792.0 / 612);
    EXPECT_NEAR(theta * 180 / M_PI, 52.3, 0.1);
    EXPECT_NEAR(t->a, std::cos(theta), 1e-9); // short word: scale 1
    EXPECT_NEAR(t->b, -std::sin(theta), 1e-9);
    // The centre of the layout's box lands on the centre of the page.
    const double u = l.width / 2.0, v = l.height / 2.0;
    EXPECT_NEAR(t->a * u + t->c * v + t->e, 306, 1e-6);
    EXPECT_NEAR(t->b * u + t->d * v + t->f, 396, 1e-6);
    // A long sentence shrinks to 0.78 of the diagonal.
    auto long_text = layout_plain_text(ts, std::string(40, 'W'));
    auto shrunk = watermark_transform(612, 792, **long_text);
    const double s = std::hypot(shrunk->a, shrunk->b);
    EXPECT_NEAR(s * (*long_text)->width, 0.78 * std::hypot(612.0, 792.0), 1e-3);
    // Urdu is laid out right to left with the Urdu line height.
    auto urdu = layout_plain_text(ts, "مسودہ");
    EXPECT_TRUE((*urdu)->rtl);
    EXPECT_FLOAT_EQ((*urdu)->lines[0].height(), 72 * 1.9f);
}

} // namespace
} // namespace darv::layout
