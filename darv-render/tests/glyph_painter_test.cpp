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

// Reads what collect_glyphs gives the way cairo reads it: clusters walk the text forward and
// the glyphs forward, or from the last glyph back when the backward flag is set.
std::vector<Piece> as_cairo_reads_it(const ShownGlyphs& shown) {
    std::vector<Piece> pieces;
    std::size_t byte = 0;
    std::size_t glyph = shown.backward ? shown.glyphs.size() : 0;
    for (const cairo_text_cluster_t& cluster : shown.clusters) {
        Piece piece{shown.text.substr(byte, std::size_t(cluster.num_bytes)), {}};
        byte += std::size_t(cluster.num_bytes);
        std::size_t first = shown.backward ? glyph - std::size_t(cluster.num_glyphs) : glyph;
        for (std::size_t g = first; g < first + std::size_t(cluster.num_glyphs); ++g)
            piece.second.emplace_back(shown.glyphs[g].index, shown.glyphs[g].x);
        glyph = shown.backward ? first : first + std::size_t(cluster.num_glyphs);
        pieces.push_back(std::move(piece));
    }
    EXPECT_EQ(byte, shown.text.size());
    return pieces;
}

// The same from the layout itself: each cluster's text with its visible glyphs, in text order.
std::vector<Piece> from_the_layout(const layout::TextLayout& layout, const layout::GlyphRun& run,
                                   const ShownGlyphs& shown) {
    std::vector<Piece> pieces;
    std::size_t next = 0; // the glyphs collect_glyphs kept are in the run's visual order
    for (const layout::Cluster& cluster : run.clusters) {
        Piece piece{layout.text.substr(cluster.start, cluster.end - cluster.start), {}};
        for (std::uint32_t g = cluster.first_glyph; g < cluster.first_glyph + cluster.glyph_count;
             ++g) {
            if (next < shown.glyphs.size() && shown.glyphs[next].index == run.glyphs[g].id) {
                piece.second.emplace_back(shown.glyphs[next].index, shown.glyphs[next].x);
                ++next;
            }
        }
        if (!piece.second.empty())
            pieces.push_back(std::move(piece));
    }
    if (run.is_rtl())
        std::reverse(pieces.begin(), pieces.end());
    return pieces;
}

// A PDF keeps each glyph's text through these clusters; for a right-to-left run they used to
// pair each cluster's text with its mirror cluster's glyphs, so copied Urdu came out broken.
TEST(GlyphPainter, ClustersGiveEachGlyphItsOwnText) {
    struct Case {
        std::string_view text;
        bool rtl;
        bool one_direction; // then the runs, read right to left or left to right, give the text
    };
    const Case cases[] = {
        {"بارش کی رات", true, true},           {"کامران، چھتری تو لے جاؤ!", true, true},
        {"He said سلام to me.", false, false}, {"علی نے کہا hello دوست", true, false},
        {"INT. HOUSE - DAY", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const layout::TextLayoutPtr laid = layout::layout_block_text(
            testing::typesetter(), c.text, {}, c.rtl, 400, layout::TextAlign::Start);
        std::string read;
        std::size_t runs = 0;
        for (const layout::LayoutLine& line : laid->lines) {
            for (const layout::GlyphRun& run : line.runs) {
                const ShownGlyphs shown = collect_glyphs(*laid, run, line.baseline, true);
                if (shown.clusters.empty())
                    continue;
                ++runs;
                EXPECT_EQ(shown.backward, run.is_rtl());
                EXPECT_EQ(as_cairo_reads_it(shown), from_the_layout(*laid, run, shown));
                read = c.rtl ? shown.text + read : read + shown.text;
            }
        }
        EXPECT_GT(runs, 0u);
        if (c.one_direction) {
            EXPECT_EQ(read, c.text);
        }
    }
}

} // namespace
} // namespace darv::render
