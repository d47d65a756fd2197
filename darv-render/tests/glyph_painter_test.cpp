#include "shown_glyphs.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace darv::render {
namespace {

// One cluster as text and the glyphs that stand for it, glyphs named by id and x.
using GlyphKey = std::pair<unsigned long, double>;
using Piece = std::pair<std::string, std::vector<GlyphKey>>;

// Reads what the painter gives cairo the way cairo reads it: clusters walk the text and the
// glyphs forward together.
std::vector<Piece> as_cairo_reads_it(const std::vector<ShownGlyphs>& line) {
    std::vector<Piece> pieces;
    for (const ShownGlyphs& shown : line) {
        std::size_t byte = 0;
        std::size_t glyph = 0;
        for (const cairo_text_cluster_t& cluster : shown.clusters) {
            Piece piece{shown.text.substr(byte, std::size_t(cluster.num_bytes)), {}};
            byte += std::size_t(cluster.num_bytes);
            for (std::size_t g = glyph; g < glyph + std::size_t(cluster.num_glyphs); ++g)
                piece.second.emplace_back(shown.glyphs[g].index, shown.glyphs[g].x);
            glyph += std::size_t(cluster.num_glyphs);
            pieces.push_back(std::move(piece));
        }
        EXPECT_EQ(byte, shown.text.size());
        EXPECT_EQ(glyph, shown.glyphs.size());
    }
    return pieces;
}

// The same from the layout itself: each cluster's text with its visible glyphs, in text order.
std::vector<Piece> from_the_layout(const layout::TextLayout& layout,
                                   const layout::LayoutLine& line) {
    std::vector<std::pair<std::uint32_t, Piece>> pieces;
    for (const layout::GlyphRun& run : line.runs) {
        for (const layout::Cluster& cluster : run.clusters) {
            Piece piece{layout.text.substr(cluster.start, cluster.end - cluster.start), {}};
            for (std::uint32_t g = cluster.first_glyph;
                 g < cluster.first_glyph + cluster.glyph_count; ++g)
                if (run.glyphs[g].id != layout::glyph_empty)
                    piece.second.emplace_back(run.glyphs[g].id, double(run.glyphs[g].x) +
                                                                    run.glyphs[g].x_offset);
            if (!piece.second.empty())
                pieces.emplace_back(cluster.start, std::move(piece));
        }
    }
    std::stable_sort(pieces.begin(), pieces.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Piece> out;
    for (auto& [start, piece] : pieces)
        out.push_back(std::move(piece));
    return out;
}

// A PDF keeps each glyph's text through these clusters, and a reader meets them in the order
// they were drawn: each glyph must carry its own cluster's text, and a line's pieces must give
// back its text first to last whatever the directions inside it (drawn run by run, a
// right-to-left line read "رات کی بارش" for "بارش کی رات").
TEST(GlyphPainter, LinesGoOutInTextOrderWithEachGlyphsOwnText) {
    struct Case {
        std::string_view text;
        bool rtl;
    };
    const Case cases[] = {
        {"بارش کی رات", true},           {"کامران، چھتری تو لے جاؤ!", true},
        {"He said سلام to me.", false}, {"علی نے کہا hello دوست", true},
        {"جب Lahore میں ۱۲ بجے", true},  {"INT. HOUSE - DAY", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const layout::TextLayoutPtr laid = layout::layout_block_text(
            testing::typesetter(), c.text, {}, c.rtl, 400, layout::TextAlign::Start);
        ASSERT_EQ(laid->lines.size(), 1u);
        const std::vector<ShownGlyphs> line = collect_line_in_text_order(*laid, laid->lines[0]);
        EXPECT_EQ(as_cairo_reads_it(line), from_the_layout(*laid, laid->lines[0]));
        std::string read;
        for (const ShownGlyphs& piece : line)
            read += piece.text;
        EXPECT_EQ(read, c.text);
    }
}

// An English line goes out exactly as drawn before lines went out in text order: its runs'
// glyphs, left to right.
TEST(GlyphPainter, LeftToRightLinesKeepTheirGlyphOrder) {
    const layout::TextLayoutPtr laid = layout::layout_block_text(
        testing::typesetter(), "INT. HOUSE - DAY", {}, false, 400, layout::TextAlign::Start);
    const layout::LayoutLine& line = laid->lines[0];
    std::vector<GlyphKey> drawn, before;
    for (const ShownGlyphs& piece : collect_line_in_text_order(*laid, line))
        for (const cairo_glyph_t& g : piece.glyphs)
            drawn.emplace_back(g.index, g.x);
    for (const layout::GlyphRun& run : line.runs)
        for (const cairo_glyph_t& g : collect_glyphs(run, line.baseline).glyphs)
            before.emplace_back(g.index, g.x);
    EXPECT_FALSE(drawn.empty());
    EXPECT_EQ(drawn, before);
}

// A wrapped Urdu line sets each word and each space apart; a space must stay in the piece of
// the word before it, since cairo leaves out a call that draws only blank glyphs, text and all;
// and the space a line wraps at, which has no glyph, must not vanish from the text.
TEST(GlyphPainter, SpacesOfWrappedUrduStayWithTheirWords) {
    const std::string text = "بارش کی آواز۔ ایک پرانا پنکھا آہستہ آہستہ گھوم رہا ہے۔ میز پر "
                             "چائے کی دو پیالیاں رکھی ہیں۔";
    const layout::TextLayoutPtr laid = layout::layout_block_text(
        testing::typesetter(), text, {}, true, 300, layout::TextAlign::Start);
    ASSERT_GT(laid->lines.size(), 1u);
    std::string read;
    for (const layout::LayoutLine& line : laid->lines) {
        for (const ShownGlyphs& piece : collect_line_in_text_order(*laid, line)) {
            EXPECT_NE(piece.text.find_first_not_of(' '), std::string::npos)
                << "a piece of spaces alone: '" << piece.text << "'";
            read += piece.text;
        }
    }
    // The space each line wraps at goes out too, as text without a glyph.
    EXPECT_EQ(read, text);
}

} // namespace
} // namespace darv::render
