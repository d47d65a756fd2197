#pragma once

// What the glyph painter hands cairo for the glyphs of one line, apart so that tests can read
// it.

#include <darv/layout/text_layout.h>
#include <darv/render/glyph_painter.h>

#include <cairo.h>

#include <cstddef>
#include <optional>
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
//
// With a blank glyph for a right-to-left run (`blanks`, by run index), each of its clusters
// drawn with several glyphs (a Nastaliq letter's body and dots, carried as actual text) is
// framed by that blank on the baseline: first at the cluster's right edge, last ending at its
// left edge. A reader that places actual text from its first glyph's origin to its last
// glyph's end (poppler) then finds the letters of a word side by side on one line, where the
// cascade's raised glyphs put them on lines of their own; the look and the text are the same.
std::vector<ShownGlyphs> collect_line_in_text_order(const layout::TextLayout& layout,
                                                    const layout::LayoutLine& line,
                                                    const std::vector<std::optional<BlankGlyph>>&
                                                        blanks = {});

} // namespace darv::render
