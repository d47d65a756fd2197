#pragma once

// What the glyph painter hands cairo for the glyphs of one line, apart so that tests can read
// it.

#include <darv/layout/text_layout.h>

#include <cairo.h>

#include <cstddef>
#include <string>
#include <vector>

namespace darv::render {

// Glyphs of one run for one cairo call, empty ones left out. Without text (a surface that
// records none) they are the whole run in visual order. With text they are a stretch of the
// run's clusters in logical order, each cluster's glyphs in their own order, with the
// clusters and text cairo needs to record what each glyph stands for; the positions are the
// laid-out ones, so the order changes what a reader of the text meets first, not the look.
struct ShownGlyphs {
    std::size_t run = 0; // index of the run in its line
    std::vector<cairo_glyph_t> glyphs;
    std::vector<cairo_text_cluster_t> clusters;
    std::string text;
};

// The whole run's drawable glyphs in visual order, without text.
ShownGlyphs collect_glyphs(const layout::GlyphRun& run, float baseline);

// The line's glyphs as pieces in the order of the text: each piece is a stretch of one run's
// clusters that follow one another in the text, so a right-to-left line gives its words (and
// the letters inside them) first to last, and a left-to-right line gives its runs as they
// stand. Invisible clusters are left out with their text.
std::vector<ShownGlyphs> collect_line_in_text_order(const layout::TextLayout& layout,
                                                    const layout::LayoutLine& line);

} // namespace darv::render
