#pragma once

// What the glyph painter hands cairo for one glyph run, apart so that tests can read it.

#include <darv/layout/text_layout.h>

#include <cairo.h>

#include <string>
#include <vector>

namespace darv::render {

// The run's glyphs in visual order, empty ones left out, with the clusters and text that
// cairo needs to record what each glyph stands for. Clusters arrive in visual order; for a
// right-to-left run that is backward through the text. Cairo's backward flag wants the text
// and the clusters in logical order, the first cluster standing for the last glyphs, so for
// such a run both are turned round while the glyphs stay in visual order.
struct ShownGlyphs {
    std::vector<cairo_glyph_t> glyphs;
    std::vector<cairo_text_cluster_t> clusters;
    std::string text;
    bool backward = false;
};

// Without `with_text` (a surface that records no text) only the glyphs are gathered.
ShownGlyphs collect_glyphs(const layout::TextLayout& layout, const layout::GlyphRun& run,
                           float baseline, bool with_text);

} // namespace darv::render
