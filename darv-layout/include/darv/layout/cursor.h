#pragma once

// Cursor, hit-test and selection queries on one `TextLayout`, computed from the record alone
// (lines, runs in visual order with their bidi levels, clusters and cursor stops), so they give
// the same answers on every thread. Offsets are layout-text byte offsets.
//
// A line is seen as a row of graphemes in visual order and the caret slots between them; each
// slot stands for exactly one text offset, so walking the slots of a line visits every caret
// position once, also across bidi boundaries.

#include <darv/layout/text_layout.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace darv::layout {

// A position in a layout. `upstream` puts an offset that ends a soft-wrapped line at the end of
// that line instead of at the start of the next one.
struct LayoutCursor {
    std::uint64_t offset = 0;
    bool upstream = false;

    bool operator==(const LayoutCursor&) const = default;
};

// A caret rectangle in layout coordinates, with the line it stands on.
struct CursorGeometry {
    std::size_t line = 0;
    float x0 = 0;
    float y0 = 0;
    float x1 = 0;
    float y1 = 0;
};

// One rectangle of a selection on one visual line.
struct SelectionRect {
    std::size_t line = 0;
    float x0 = 0;
    float y0 = 0;
    float x1 = 0;
    float y1 = 0;
};

// Width of the drawn caret, points.
inline constexpr float caret_width = 1.25f;

// A cursor at the offset; the upstream side is kept only where it means something (the end of
// a soft-wrapped line).
LayoutCursor make_cursor(const TextLayout& layout, std::uint64_t offset, bool upstream);
CursorGeometry cursor_geometry(const TextLayout& layout, LayoutCursor cursor,
                               float width = caret_width);

// One caret slot to the right or left in visual order, continuing on the neighbouring line. The
// same cursor when there is nowhere to go.
LayoutCursor move_cursor_cluster(const TextLayout& layout, LayoutCursor cursor, bool right);
// Cluster steps until the cursor stands before the start of a word that is not a space, or can
// move no further.
LayoutCursor move_cursor_word(const TextLayout& layout, LayoutCursor cursor, bool right);
// The start (forward false) or end (forward true) of the cursor's visual line in text order; a
// line ending in a hard break ends before the break.
LayoutCursor move_cursor_line_edge(const TextLayout& layout, LayoutCursor cursor, bool forward);

// The line nearest to y (the first on ties).
std::size_t line_at_y(const TextLayout& layout, float y);
// The text offset nearest to the point.
std::uint64_t offset_at_point(const TextLayout& layout, float x, float y);
// The word under the point, or the grapheme when no word is there, as an ordered range.
std::pair<std::uint64_t, std::uint64_t> word_at_point(const TextLayout& layout, float x, float y);
// Rectangles covering the text between two offsets, one per visual segment of each line.
std::vector<SelectionRect> selection_geometry(const TextLayout& layout, std::uint64_t a,
                                              std::uint64_t b);
// The horizontal extent of a line's glyph runs: leftmost run start to rightmost run end. None
// for a line without runs or extent.
std::optional<std::pair<float, float>> line_run_extent(const TextLayout& layout, std::size_t line);

} // namespace darv::layout
