/*
 * Checks that text cut into blocks, laid out block by block and stacked, has the same geometry as
 * one paragraph holding all of it. whole_layout builds that single paragraph as the reference, and
 * all_laid_out takes the same text and key through split_blocks, lay_out_block and place_blocks,
 * in that order. The tests then put the same carets, points and selections to both. The two sides
 * share one font system, so a difference comes from the splitting or the stacking and not from the
 * fonts.
 */
#include "area/area_blocks.h"

#include "area/area_edit.h"
#include "kit/text.h"
#include "../kit/support/fonts.h"

#include <darv/core/text.h>
#include <darv/ui/harness.h>

#include <gtest/gtest.h>

#include <limits>

namespace darv::app::area {
namespace {

// Used as the bounds of the rows asked for, so that no block is left out.
constexpr float inf = std::numeric_limits<float>::infinity();

ui::FontSystem& fonts() {
    // Made on the first call and then shared by the tests of this file, so the fonts are loaded
    // once.
    static std::unique_ptr<ui::FontSystem> system = [] {
        auto made = ui::FontSystem::create(testing::interface_fonts(ui::default_fonts_dir()));
        EXPECT_TRUE(made.has_value());
        return std::move(*made);
    }();
    return *system;
}

// The text laid out once, whole, as the geometry must come out.
struct Whole {
    // Kept beside its lines because the tests still ask it for its size and for hit tests.
    std::unique_ptr<ui::Paragraph> paragraph;
    std::vector<ui::VisualLine> lines;
};

Whole whole_layout(const std::string& text, const AreaLayoutKey& key) {
    const ui::TextSpec spec{
        text, key.font, key.size, key.line_height, key.wrapping, key.width, ui::Alignment::Start};
    Whole w;
    w.paragraph = fonts().make_paragraph(spec, script_run_styles(text, key.font, key.size));
    w.lines = w.paragraph->visual_lines();
    for (ui::VisualLine& v : w.lines) {
        // The lines come without the paragraph's own horizontal offset, so it is added to lines
        // and clusters alike. The hit tests below go the other way and subtract it from the point.
        v.x += w.paragraph->origin_x();
        for (ui::GlyphCluster& g : v.clusters)
            g.x += w.paragraph->origin_x();
    }
    return w;
}

std::vector<AreaBlock> all_laid_out(const std::string& text, const AreaLayoutKey& key) {
    std::vector<AreaBlock> blocks = split_blocks(text, false);
    for (AreaBlock& b : blocks)
        b.height = lay_out_block(b, fonts(), key);
    // Comes last, because stacking the blocks needs their heights.
    place_blocks(blocks);
    return blocks;
}

// A line with a strong letter starts a new block, even in the same script as the one above, while
// empty lines, digits and punctuation join the block before them. The line break between two
// blocks belongs to neither, but breaks inside a block stay. Thus two line breaks before an Urdu
// word give a first block of two empty lines, written as a single break, and then the word.
TEST(AreaBlocks, LinesWithoutAStrongLetterStayWithTheLineAbove) {
    const struct {
        std::string text;
        std::vector<std::string> blocks;
    } cases[] = {
        {"", {""}},
        {"one\ntwo", {"one", "two"}},
        {"بارش\n\n12 34\n- !\nRain", {"بارش\n\n12 34\n- !", "Rain"}},
        {"\n\nبارش", {"\n", "بارش"}},
        {"one\r\ntwo\rتین\n", {"one", "two", "تین\n"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> texts;
        std::size_t line = 0;
        for (const AreaBlock& b : split_blocks(c.text, false)) {
            texts.push_back(b.text);
            EXPECT_EQ(c.text.substr(b.start, b.end - b.start), b.text);
            EXPECT_EQ(b.first_line, line) << c.text;
            line += b.line_count;
        }
        EXPECT_EQ(line, area_lines(c.text).size()) << c.text;
        EXPECT_EQ(texts, c.blocks) << c.text;
    }
    // Without wrapping the text stays whole.
    EXPECT_EQ(split_blocks("one\nدو", true).size(), 1u);
}

// Carets at every grapheme boundary, hit tests over a grid, and selections across block
// boundaries all come out as from one layout of the whole text.
TEST(AreaBlocks, GeometryMatchesOneLayoutOfTheWholeText) {
    // Covers both orders of the scripts, lines without letters between them, mixed lines long
    // enough to wrap, trailing empty lines, all three line endings, and no text at all.
    const std::string texts[] = {
        "Rain on the roof\nبارش چھت پر",
        "بارش چھت پر\n\n12 34\nRain on the roof",
        "اردو\n",
        "\nZara keeps the tea stall open past midnight for drivers زارا رات گئے تک چائے کا "
        "کھوکھا کھلا رکھتی ہے\nزارا رات گئے تک چائے کا کھوکھا کھلا رکھتی ہے and the drivers "
        "come back\n\n",
        "one\r\n\r\nدو تین\rfour",
        "",
    };
    for (const float width : {180.0f, 344.0f}) {
        const AreaLayoutKey key{width, 14, ui::LineHeight::relative(1.5f), inter(),
                                ui::Wrapping::Word};
        for (const std::string& text : texts) {
            SCOPED_TRACE(text + " at " + std::to_string(width));
            const Whole whole = whole_layout(text, key);
            const std::vector<AreaBlock> blocks = all_laid_out(text, key);
            // The bottom of the last block has to be the height of the whole, so no gap or overlap
            // has built up on the way down.
            EXPECT_FLOAT_EQ(blocks.back().top + blocks.back().height,
                            whole.paragraph->size().height);

            const std::vector<std::size_t> bounds = core::grapheme_boundaries(text);
            for (const bool rtl : {false, true})
                for (const std::size_t at : bounds) {
                    // The reference takes a line and a byte within it, while the blocks take an
                    // offset into the whole text.
                    const LineByte lb = line_byte_of(text, at);
                    const ui::Point want =
                        area_caret_point(whole.lines, text, width, lb.line, lb.byte, rtl);
                    const ui::Point got = blocks_caret_point(blocks, at, width, rtl);
                    EXPECT_FLOAT_EQ(got.x, want.x) << "caret at " << at;
                    EXPECT_FLOAT_EQ(got.y, want.y) << "caret at " << at;
                }

            const float height = whole.paragraph->size().height;
            // The grid runs past the text on the left, on the right and below, so points outside
            // it must also resolve alike.
            for (float y = 0; y < height + 12; y += 5)
                for (float x = -4; x < width + 4; x += 6)
                    EXPECT_EQ(blocks_hit_test(blocks, {x, y}),
                              whole.paragraph->hit_test({x - whole.paragraph->origin_x(), y}))
                        << "hit at " << x << "," << y;

            // From each line's start to two graphemes into the next, and the whole text.
            std::vector<std::pair<std::size_t, std::size_t>> ranges{{0, text.size()}};
            const std::vector<AreaLine> lines = area_lines(text);
            for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
                auto next = std::upper_bound(bounds.begin(), bounds.end(), lines[i + 1].start);
                const std::size_t into = next + 1 < bounds.end() ? *(next + 1) : text.size();
                // Given with the later end first, so blocks_selection_rects has to put the ends in
                // order itself. The reference gets them sorted through min and max.
                ranges.emplace_back(into, lines[i].start);
                // Selects nothing but the line break, which often lies between two blocks.
                ranges.emplace_back(lines[i].end, lines[i + 1].start);
            }
            for (const auto& [a, b] : ranges) {
                const LineByte from = line_byte_of(text, std::min(a, b));
                const LineByte to = line_byte_of(text, std::max(a, b));
                const std::vector<ui::Rectangle> want =
                    area_selection_rects(whole.lines, {from.line, from.byte}, {to.line, to.byte});
                const std::vector<ui::Rectangle> got =
                    blocks_selection_rects(blocks, text, a, b, -inf, inf);
                EXPECT_EQ(got, want) << "selection " << a << ".." << b;
            }
        }
    }
}

TEST(AreaBlocks, SelectionsTakeOnlyTheBlocksInTheRowsAsked) {
    // A fixed line height of 24 puts the four one-line blocks at 0, 24, 48 and 72, whatever the
    // fonts measure.
    const AreaLayoutKey key{344, 14, ui::LineHeight::absolute(24), inter(), ui::Wrapping::Word};
    const std::string text = "one\nدو\nthree\nچار";
    const std::vector<AreaBlock> blocks = all_laid_out(text, key);
    ASSERT_EQ(blocks.size(), 4u);
    const std::vector<ui::Rectangle> rows =
        blocks_selection_rects(blocks, text, 0, text.size(), 30, 60);
    // Rows 30 to 60 touch the blocks at 24 and 48. Their rectangles come back whole, so the first
    // starts at 24 and not at 30.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].y, 24);
    EXPECT_EQ(rows[1].y, 48);
}

} // namespace
} // namespace darv::app::area
