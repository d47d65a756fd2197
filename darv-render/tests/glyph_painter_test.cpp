#include "shown_glyphs.h"
#include "support/fixtures.h"

#include <darv/render/cairo_handle.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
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

// Clusters join the piece before them only while they follow on in the text and are drawn
// alike: a zero-width character's empty glyph drops its text and keeps the piece going, a
// letter of two glyphs stays one cluster, a change of colour starts a piece, a later run drawn
// like it joins that piece, and a cluster reaching past the text keeps only the text there is.
TEST(GlyphPainter, PiecesFollowTheTextAndTheWayItIsDrawn) {
    // Byte 2 stands for a zero-width character; "d" is drawn with two glyphs (a letter and a
    // mark); the last cluster claims two bytes more than the text has.
    layout::TextLayout laid;
    laid.text = "ab\x01 defgh";
    ASSERT_EQ(laid.text.size(), 9u);
    auto run_of = [](std::uint32_t start, std::uint32_t end, layout::Rgba colour) {
        layout::GlyphRun run;
        run.size = 12;
        run.colour = colour;
        run.start = start;
        run.end = end;
        return run;
    };
    auto add = [](layout::GlyphRun& run, std::uint32_t start, std::uint32_t end,
                  std::vector<std::uint32_t> ids) {
        const auto first = std::uint32_t(run.glyphs.size());
        for (std::uint32_t id : ids)
            run.glyphs.push_back({id, float(10 * run.glyphs.size()), 10, 0, 0});
        run.clusters.push_back({start, end, first, std::uint32_t(ids.size()),
                                float(10 * first), float(10 * ids.size())});
    };
    const layout::Rgba black{}, red{200, 0, 0, 255};
    layout::LayoutLine line;
    line.baseline = 20;
    line.runs.push_back(run_of(0, 5, black));
    add(line.runs[0], 0, 1, {11});
    add(line.runs[0], 1, 2, {12});
    add(line.runs[0], 2, 3, {layout::glyph_empty});
    add(line.runs[0], 3, 4, {3});
    add(line.runs[0], 4, 5, {14, 15});
    line.runs.push_back(run_of(5, 7, red));
    add(line.runs[1], 5, 6, {16});
    add(line.runs[1], 6, 7, {17});
    line.runs.push_back(run_of(7, 11, red));
    add(line.runs[2], 7, 8, {18});
    add(line.runs[2], 8, 11, {20});
    laid.lines.push_back(line);

    struct Expected {
        std::size_t run;
        std::string text;
        std::vector<std::pair<int, int>> clusters; // bytes, glyphs
        std::vector<unsigned long> glyphs;
    };
    const Expected expected[] = {
        {0, "ab d", {{1, 1}, {1, 1}, {1, 1}, {1, 2}}, {11, 12, 3, 14, 15}},
        {1, "efgh", {{1, 1}, {1, 1}, {1, 1}, {1, 1}}, {16, 17, 18, 20}},
    };
    const std::vector<ShownGlyphs> pieces = collect_line_in_text_order(laid, laid.lines[0]);
    ASSERT_EQ(pieces.size(), std::size(expected));
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        SCOPED_TRACE(expected[i].text);
        EXPECT_EQ(pieces[i].run, expected[i].run);
        EXPECT_EQ(pieces[i].text, expected[i].text);
        std::vector<std::pair<int, int>> clusters;
        for (const cairo_text_cluster_t& c : pieces[i].clusters)
            clusters.emplace_back(c.num_bytes, c.num_glyphs);
        EXPECT_EQ(clusters, expected[i].clusters);
        std::vector<unsigned long> glyphs;
        for (const cairo_glyph_t& g : pieces[i].glyphs) {
            glyphs.push_back(g.index);
            EXPECT_EQ(g.y, 20.0);
        }
        EXPECT_EQ(glyphs, expected[i].glyphs);
    }
}


// Poppler places a letter carried as actual text from the first glyph drawn for it to the end
// of the last, and Nastaliq raises most of a word's letters off the line, so those letters
// came out split onto lines of their own. Each such letter is framed by the face's blank glyph
// on the baseline, at its right edge and ending at its left edge; a letter of one glyph, and
// left-to-right text, go out as before.
TEST(GlyphPainter, LettersOfSeveralGlyphsAreFramedOnTheBaseline) {
    const BlankGlyph blank{7, 4.5};
    const struct {
        std::string_view text;
        bool rtl;
    } cases[] = {{"بارش کی رات", true}, {"جب Lahore میں ۱۲ بجے", true}, {"He said سلام.", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const layout::TextLayoutPtr laid = layout::layout_block_text(
            testing::typesetter(), c.text, {}, c.rtl, 400, layout::TextAlign::Start);
        ASSERT_EQ(laid->lines.size(), 1u);
        const layout::LayoutLine& line = laid->lines[0];
        const std::vector<std::optional<BlankGlyph>> blanks(line.runs.size(), blank);
        const std::vector<Piece> plain = as_cairo_reads_it(collect_line_in_text_order(*laid, line));
        const std::vector<ShownGlyphs> framed_line = collect_line_in_text_order(*laid, line, blanks);
        const std::vector<Piece> framed = as_cairo_reads_it(framed_line);
        ASSERT_EQ(framed.size(), plain.size());
        std::string read;
        for (const ShownGlyphs& piece : framed_line)
            read += piece.text;
        EXPECT_EQ(read, c.text);

        // Which clusters are right-to-left letters of several glyphs, and where they stand.
        std::vector<const layout::Cluster*> several;
        for (const layout::GlyphRun& run : line.runs)
            for (const layout::Cluster& cluster : run.clusters) {
                std::size_t drawn = 0;
                for (std::uint32_t g = cluster.first_glyph;
                     g < cluster.first_glyph + cluster.glyph_count; ++g)
                    drawn += run.glyphs[g].id != layout::glyph_empty;
                if (run.is_rtl() && drawn >= 2)
                    several.push_back(&cluster);
            }
        EXPECT_EQ(several.empty(), !c.rtl);
        std::size_t framed_count = 0;
        for (std::size_t i = 0; i < plain.size(); ++i) {
            SCOPED_TRACE(plain[i].first);
            EXPECT_EQ(framed[i].first, plain[i].first);
            if (framed[i].second == plain[i].second)
                continue;
            ++framed_count;
            ASSERT_EQ(framed[i].second.size(), plain[i].second.size() + 2);
            EXPECT_GE(plain[i].second.size(), 2u);
            EXPECT_TRUE(std::equal(plain[i].second.begin(), plain[i].second.end(),
                                   framed[i].second.begin() + 1));
            EXPECT_EQ(framed[i].second.front().first, blank.id);
            EXPECT_EQ(framed[i].second.back().first, blank.id);
            // The frame stands at the cluster's own edges.
            const bool found = std::any_of(several.begin(), several.end(), [&](const auto* cl) {
                return framed[i].second.front().second == double(cl->x) + cl->width &&
                       framed[i].second.back().second == double(cl->x) - blank.advance;
            });
            EXPECT_TRUE(found);
        }
        EXPECT_EQ(framed_count, several.size());
        // Every blank sits on the baseline.
        for (const ShownGlyphs& piece : framed_line)
            for (const cairo_glyph_t& g : piece.glyphs) {
                if (g.index == blank.id) {
                    EXPECT_EQ(g.y, double(line.baseline));
                }
            }
    }
}

// A run whose glyphs have no ink (the spaces between Urdu words are runs of their own) goes to
// cairo only for its underline; every run draws exactly what cairo draws for its glyphs.
TEST(GlyphPainter, RunsDrawTheirGlyphsInkAndSpacesOnlyTheirUnderlines) {
    const std::string text = "بارش کی آواز، rain on the roof";
    core::Mark underline;
    underline.range = {0, text.size()};
    underline.emphasis.underline = true;
    const layout::TextLayoutPtr laid = layout::layout_block_text(
        testing::typesetter(), text, {underline}, true, 400, layout::TextAlign::Start);
    ASSERT_EQ(laid->lines.size(), 1u);
    const layout::LayoutLine& line = laid->lines.front();
    constexpr int width = 1200;
    constexpr int height = 100;
    auto draw = [&](auto&& paint) {
        CairoSurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
        CairoPtr cr(cairo_create(surface.get()));
        cairo_set_source_rgb(cr.get(), 1, 1, 1);
        cairo_paint(cr.get());
        set_text_font_options(cr.get());
        cairo_scale(cr.get(), 8.0 / 3, 8.0 / 3);
        cairo_set_source_rgb(cr.get(), 0, 0, 0);
        paint(cr.get());
        cairo_surface_flush(surface.get());
        const unsigned char* data = cairo_image_surface_get_data(surface.get());
        const int bytes = cairo_image_surface_get_stride(surface.get()) * height;
        return std::vector<unsigned char>(data, data + bytes);
    };
    const std::vector<unsigned char> blank = draw([](cairo_t*) {});
    std::size_t spaces = 0;
    for (std::size_t r = 0; r < line.runs.size(); ++r) {
        SCOPED_TRACE("run " + std::to_string(r));
        const layout::GlyphRun& run = line.runs[r];
        cairo_font_face_t* face = run.font->cairo_face();
        const auto painted = [&](Underlines underlines) {
            return draw([&](cairo_t* cr) {
                paint_glyph_run(cr, run, line.baseline, face, {0, 0, 0, 255}, underlines);
            });
        };
        const std::vector<unsigned char> shown = draw([&](cairo_t* cr) {
            const ShownGlyphs glyphs = collect_glyphs(run, line.baseline);
            cairo_set_font_face(cr, face);
            cairo_set_font_size(cr, run.size);
            cairo_show_glyphs(cr, glyphs.glyphs.data(), int(glyphs.glyphs.size()));
        });
        EXPECT_TRUE(painted(Underlines::Skip) == shown);
        // (The direction mark's run, which holds no text, has no underline.)
        if (!run.underline)
            continue;
        EXPECT_FALSE(painted(Underlines::Draw) == shown);
        if (shown == blank)
            ++spaces;
    }
    EXPECT_GE(spaces, 3u) << "underlined runs that draw no glyph ink";
}

// The blank that frames letters is the face's space at the run's size, found once per face and
// size however many runs ask: a document's thousands of Urdu runs come in a few faces and sizes.
TEST(GlyphPainter, BlankGlyphsAreFoundOncePerFaceAndSize) {
    const layout::TextLayoutPtr laid = layout::layout_block_text(
        testing::typesetter(), "بارش کی آواز", {}, true, 300, layout::TextAlign::Start);
    ASSERT_FALSE(laid->lines.empty());
    ASSERT_FALSE(laid->lines.front().runs.empty());
    const layout::GlyphRun& run = laid->lines.front().runs.front();
    ASSERT_TRUE(run.font);
    cairo_font_face_t* face = run.font->cairo_face();
    CairoSurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1));
    CairoPtr cr(cairo_create(surface.get()));
    set_text_font_options(cr.get());

    BlankGlyphCache cache;
    const std::optional<BlankGlyph> first = cache.blank(cr.get(), face, run.size);
    ASSERT_TRUE(first);
    EXPECT_NE(first->id, 0u);
    // At twice the size the advance doubles, as the unhinted metrics scale.
    const std::optional<BlankGlyph> doubled = cache.blank(cr.get(), face, 2 * run.size);
    ASSERT_TRUE(doubled);
    EXPECT_EQ(doubled->id, first->id);
    EXPECT_NEAR(doubled->advance, 2 * first->advance, 1e-6);
    for (int i = 0; i < 3; ++i) {
        const std::optional<BlankGlyph> again = cache.blank(cr.get(), face, run.size);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->id, first->id);
        EXPECT_EQ(again->advance, first->advance);
    }
    EXPECT_EQ(cache.size(), 2u);
}

} // namespace
} // namespace darv::render
