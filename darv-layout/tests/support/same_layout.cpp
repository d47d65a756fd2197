/*
 * Compares two layouts from the whole down to lines and glyph runs, exactly and with no tolerance
 * for rounding. Most differences are recorded and the comparison goes on, so one call can report
 * several, each under its line number.
 */
#include "support/same_layout.h"

#include <gtest/gtest.h>

#include <string>

namespace darv::layout::testing {

void expect_same_layout(const TextLayout& a, const TextLayout& b) {
    ASSERT_EQ(a.text, b.text);
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    EXPECT_EQ(a.cursor_stops, b.cursor_stops);
    EXPECT_EQ(a.word_starts, b.word_starts);
    EXPECT_EQ(a.word_ends, b.word_ends);
    // Counts must match before both sides are indexed together. A failed ASSERT returns from this
    // function only, and the calling test carries on.
    ASSERT_EQ(a.lines.size(), b.lines.size());
    for (std::size_t l = 0; l < a.lines.size(); ++l) {
        SCOPED_TRACE("line " + std::to_string(l));
        const LayoutLine& x = a.lines[l];
        const LayoutLine& y = b.lines[l];
        EXPECT_EQ(x.start, y.start);
        EXPECT_EQ(x.end, y.end);
        EXPECT_EQ(x.hard_break, y.hard_break);
        EXPECT_EQ(x.bottom, y.bottom);
        EXPECT_EQ(x.top, y.top);
        EXPECT_EQ(x.baseline, y.baseline);
        EXPECT_EQ(x.x, y.x);
        EXPECT_EQ(x.width, y.width);
        ASSERT_EQ(x.runs.size(), y.runs.size());
        for (std::size_t r = 0; r < x.runs.size(); ++r) {
            const GlyphRun& p = x.runs[r];
            const GlyphRun& q = y.runs[r];
            // Fonts are compared by id, so the layouts may come from different typesetters.
            EXPECT_EQ(p.font->id(), q.font->id());
            EXPECT_EQ(p.start, q.start);
            EXPECT_EQ(p.end, q.end);
            EXPECT_EQ(p.x, q.x);
            EXPECT_EQ(p.width, q.width);
            EXPECT_EQ(p.bidi_level, q.bidi_level);
            EXPECT_EQ(p.glyphs, q.glyphs);
            EXPECT_EQ(p.clusters, q.clusters);
        }
    }
}

} // namespace darv::layout::testing
