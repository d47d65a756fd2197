/*
 * Maps text offsets to caret positions and points back to offsets for a finished layout, moves
 * carets, and measures selections. Each line's clusters are cut into graphemes in visual order,
 * and the graphemes' edges become caret slots from left to right. Most functions first choose a
 * line, then search its slots or graphemes, so a visual step is a change of slot index even in
 * mixed-direction text. Where a line is soft-wrapped, one offset can stand both at its end and at
 * the next line's start; the cursor's upstream flag chooses the earlier line. Slots are worked out
 * afresh on each call, and the layout is only read.
 */
#include <darv/layout/cursor.h>

#include <algorithm>
#include <cmath>

namespace darv::layout {

namespace {

// The bytes [start, end) drawn between x0 (left) and x1 (right). At an odd level the text runs
// leftward, so bytes 5 to 7 have left offset 7 and right offset 5.
struct Grapheme {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    float x0 = 0;
    float x1 = 0;
    std::uint8_t level = 0;

    bool rtl() const { return (level & 1) != 0; }
    std::uint64_t left_offset() const { return rtl() ? end : start; }
    std::uint64_t right_offset() const { return rtl() ? start : end; }
};

struct Slot {
    std::uint64_t offset = 0;
    float x = 0;
};

// The graphemes of a line in visual order: clusters split at the cursor stops inside them, each
// piece an equal share of the cluster's advance.
std::vector<Grapheme> graphemes(const TextLayout& layout, const LayoutLine& line) {
    std::vector<Grapheme> out;
    for (const GlyphRun& run : line.runs) {
        for (const Cluster& cluster : run.clusters) {
            std::vector<std::uint64_t> cuts{cluster.start};
            // upper_bound skips a stop at the cluster's start, which is already in the list, and
            // the loop leaves out one at its end. A cluster [10, 16) with stops 10, 12, 14 and 16
            // gets the cuts 10, 12, 14, 16, hence three pieces. With no stop inside there is still
            // one piece, so the division below is never by zero.
            auto it = std::upper_bound(layout.cursor_stops.begin(), layout.cursor_stops.end(),
                                       cluster.start);
            for (; it != layout.cursor_stops.end() && *it < cluster.end; ++it) {
                cuts.push_back(*it);
            }
            cuts.push_back(cluster.end);
            const std::size_t pieces = cuts.size() - 1;
            const float share = cluster.width / static_cast<float>(pieces);
            for (std::size_t v = 0; v < pieces; ++v) {
                // v counts pieces from the left, i in text order. With three pieces in a
                // right-to-left run, v = 0 takes the last piece, i = 2.
                const std::size_t i = run.is_rtl() ? pieces - 1 - v : v;
                Grapheme g;
                g.start = cuts[i];
                g.end = cuts[i + 1];
                g.x0 = cluster.x + static_cast<float>(v) * share;
                // The last piece ends exactly at the cluster's edge, so rounding in the shares
                // cannot shift it.
                g.x1 = v + 1 == pieces ? cluster.x + cluster.width : g.x0 + share;
                g.level = run.bidi_level;
                out.push_back(g);
            }
        }
    }
    return out;
}

// The caret slots of a line, left to right. The two ends stand for the line's logical ends; an
// inner slot takes the offset of the grapheme with the lower bidi level beside it.
std::vector<Slot> slots(const TextLayout& layout, const LayoutLine& line) {
    const std::vector<Grapheme> g = graphemes(layout, line);
    std::vector<Slot> out;
    // A line without graphemes still yields one slot, so callers may use front(), back() or index
    // 0 unchecked.
    if (g.empty()) {
        out.push_back({line.start, line.x});
        return out;
    }
    const std::uint64_t left_end = layout.rtl ? line.end : line.start;
    const std::uint64_t right_end = layout.rtl ? line.start : line.end;
    out.push_back({left_end, g.front().x0});
    for (std::size_t k = 1; k < g.size(); ++k) {
        const Grapheme& left = g[k - 1];
        const Grapheme& right = g[k];
        std::uint64_t offset = 0;
        // Neighbours that follow each other in the text agree on the offset between them: [3, 4)
        // and [4, 5) left to right both give 4.
        if (left.right_offset() == right.left_offset()) {
            offset = left.right_offset();
        } else if (left.level != right.level) {
            // Where the direction changes, one x has two candidate offsets. With bytes [3, 6) at
            // level 0 followed by [6, 10) at level 1, the slot between them is 6 rather than 10;
            // if level 0 text resumes at 10, the slot at the far side of the level 1 piece is 10.
            offset = left.level < right.level ? left.right_offset() : right.left_offset();
        } else {
            offset = layout.rtl ? right.left_offset() : left.right_offset();
        }
        out.push_back({offset, right.x0});
    }
    out.push_back({right_end, g.back().x1});
    return out;
}

bool soft_wrapped(const TextLayout& layout, std::size_t line) {
    return line + 1 < layout.lines.size() && !layout.lines[line].hard_break;
}

// The line a cursor stands on.
std::size_t line_of(const TextLayout& layout, LayoutCursor cursor) {
    const auto& lines = layout.lines;
    std::size_t found = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].start <= cursor.offset) {
            found = i;
        }
    }
    if (cursor.upstream && found > 0 && lines[found].start == cursor.offset &&
        soft_wrapped(layout, found - 1) && lines[found - 1].end == cursor.offset) {
        return found - 1;
    }
    return found;
}

// Sets upstream only at the end of a soft-wrapped line; without it line_of would put the caret on
// the following line.
LayoutCursor cursor_at_slot(const TextLayout& layout, std::size_t line, std::uint64_t offset) {
    return {offset, soft_wrapped(layout, line) && offset == layout.lines[line].end &&
                        offset != layout.lines[line].start};
}

std::size_t slot_index(const std::vector<Slot>& s, std::uint64_t offset) {
    for (std::size_t k = 0; k < s.size(); ++k) {
        if (s[k].offset == offset) {
            return k;
        }
    }
    // An offset inside a grapheme (not a cursor stop): the nearest slot by offset distance.
    std::size_t best = 0;
    std::uint64_t best_distance = UINT64_MAX;
    for (std::size_t k = 0; k < s.size(); ++k) {
        // Offsets are unsigned, so the smaller is subtracted from the larger. On a tie the slot
        // further left stays.
        const std::uint64_t d = s[k].offset > offset ? s[k].offset - offset : offset - s[k].offset;
        if (d < best_distance) {
            best = k;
            best_distance = d;
        }
    }
    return best;
}

std::size_t nearest_slot(const std::vector<Slot>& s, float x) {
    std::size_t best = 0;
    for (std::size_t k = 1; k < s.size(); ++k) {
        if (std::fabs(s[k].x - x) < std::fabs(s[best].x - x)) {
            best = k;
        }
    }
    return best;
}

} // namespace

// Clamps the offset to the text, then looks up the line with the flag set and keeps the flag only
// if that line really ends there in a soft wrap.
LayoutCursor make_cursor(const TextLayout& layout, std::uint64_t offset, bool upstream) {
    offset = std::min<std::uint64_t>(offset, layout.text.size());
    LayoutCursor cursor{offset, false};
    if (upstream && offset > 0) {
        cursor.upstream = true;
        const std::size_t line = line_of(layout, cursor);
        cursor.upstream = soft_wrapped(layout, line) && layout.lines[line].end == offset;
    }
    return cursor;
}

CursorGeometry cursor_geometry(const TextLayout& layout, LayoutCursor cursor, float width) {
    CursorGeometry out;
    if (layout.lines.empty()) {
        out.x1 = width;
        return out;
    }
    out.line = line_of(layout, cursor);
    const LayoutLine& line = layout.lines[out.line];
    const std::vector<Slot> s = slots(layout, line);
    out.x0 = s[slot_index(s, cursor.offset)].x;
    out.x1 = out.x0 + width;
    out.y0 = line.top;
    out.y1 = line.bottom;
    return out;
}

// Returns the cursor unchanged at the layout's outer ends; move_cursor_word relies on this to
// stop.
LayoutCursor move_cursor_cluster(const TextLayout& layout, LayoutCursor cursor, bool right) {
    if (layout.lines.empty()) {
        return cursor;
    }
    const std::size_t line = line_of(layout, cursor);
    const std::vector<Slot> s = slots(layout, layout.lines[line]);
    const std::size_t k = slot_index(s, cursor.offset);
    if (right && k + 1 < s.size()) {
        return cursor_at_slot(layout, line, s[k + 1].offset);
    }
    if (!right && k > 0) {
        return cursor_at_slot(layout, line, s[k - 1].offset);
    }
    // Off the end of the visual line: the next line in the direction of movement.
    const bool forward = right != layout.rtl;
    // In a right-to-left layout, leaving a line at its left edge leads to the following line, and
    // at its right edge to the previous one.
    if (forward ? line + 1 >= layout.lines.size() : line == 0) {
        return cursor;
    }
    const std::size_t next = forward ? line + 1 : line - 1;
    const std::vector<Slot> t = slots(layout, layout.lines[next]);
    // Enters the line at the edge the caret comes from. Across a soft wrap at 10, moving right in
    // left-to-right text can go from 10 upstream to plain 10: the line changes, the offset does
    // not.
    return cursor_at_slot(layout, next, right ? t.front().offset : t.back().offset);
}

// Steps at least once, so a caret already at a word start moves on. Both directions stop at word
// starts, not word ends.
LayoutCursor move_cursor_word(const TextLayout& layout, LayoutCursor cursor, bool right) {
    LayoutCursor current = cursor;
    while (true) {
        const LayoutCursor next = move_cursor_cluster(layout, current, right);
        if (next == current) {
            return current;
        }
        current = next;
        const std::uint64_t o = current.offset;
        const bool word_start =
            std::binary_search(layout.word_starts.begin(), layout.word_starts.end(), o);
        // A word start may lie on a space, which is passed over. The size check keeps the end of
        // the text from being read as a character, and the no-break space needs a two-byte
        // comparison in UTF-8.
        if (word_start && o < layout.text.size()) {
            const char c = layout.text[o];
            const bool nbsp = layout.text.compare(o, 2, "\xC2\xA0") == 0;
            if (c != ' ' && !nbsp) {
                return current;
            }
        }
    }
}

// Here forward means text order, not rightward: in a right-to-left line it leads to the left edge.
LayoutCursor move_cursor_line_edge(const TextLayout& layout, LayoutCursor cursor, bool forward) {
    if (layout.lines.empty()) {
        return cursor;
    }
    const std::size_t line = line_of(layout, cursor);
    const LayoutLine& l = layout.lines[line];
    if (forward) {
        return cursor_at_slot(layout, line, l.end);
    }
    return {l.start, false};
}

// The distance is 0 inside a line, and a tie keeps the earlier one: with lines spanning 0 to 12
// and 12 to 24, y = 12 gives the first. Points above or below the text get the nearest line.
std::size_t line_at_y(const TextLayout& layout, float y) {
    std::size_t best = 0;
    float best_distance = INFINITY;
    for (std::size_t i = 0; i < layout.lines.size(); ++i) {
        const LayoutLine& l = layout.lines[i];
        const float d = y < l.top ? l.top - y : (y > l.bottom ? y - l.bottom : 0.0f);
        if (d < best_distance) {
            best = i;
            best_distance = d;
        }
    }
    return best;
}

std::uint64_t offset_at_point(const TextLayout& layout, float x, float y) {
    if (layout.lines.empty()) {
        return 0;
    }
    const std::size_t line = line_at_y(layout, y);
    const LayoutLine& l = layout.lines[line];
    const std::vector<Slot> s = slots(layout, l);
    std::uint64_t offset = s[nearest_slot(s, x)].offset;
    // Past the end of a soft-wrapped line the caret stays on that line, before its last grapheme
    // (the space the line broke at), instead of jumping to the start of the next line.
    if (soft_wrapped(layout, line) && offset == l.end && l.end > l.start) {
        // The plain offset returned has no upstream flag to hold it on this line. For a line [3,
        // 9) with stops at 8 and 9, this finds 9 and steps back to 8, never before the line's
        // start.
        auto it = std::lower_bound(layout.cursor_stops.begin(), layout.cursor_stops.end(), l.end);
        if (it != layout.cursor_stops.begin()) {
            offset = std::max<std::uint64_t>(*std::prev(it), l.start);
        }
    }
    return offset;
}

std::pair<std::uint64_t, std::uint64_t> word_at_point(const TextLayout& layout, float x, float y) {
    if (layout.lines.empty()) {
        return {0, 0};
    }
    const LayoutLine& l = layout.lines[line_at_y(layout, y)];
    const std::vector<Grapheme> g = graphemes(layout, l);
    if (g.empty()) {
        return {l.start, l.start};
    }
    std::size_t hit = 0;
    float best = INFINITY;
    for (std::size_t k = 0; k < g.size(); ++k) {
        const float d = x < g[k].x0 ? g[k].x0 - x : (x > g[k].x1 ? x - g[k].x1 : 0.0f);
        if (d < best) {
            hit = k;
            best = d;
        }
    }
    const Grapheme& target = g[hit];
    // Finds the last word start at or before the grapheme, then the first word end after that
    // start. With starts 3 and 9 and ends 8 and 14, grapheme [5, 6) gives 3 to 8. The space [8, 9)
    // reaches past end 8, so it is returned by itself.
    auto ws = std::upper_bound(layout.word_starts.begin(), layout.word_starts.end(), target.start);
    if (ws != layout.word_starts.begin()) {
        const std::uint64_t start = *std::prev(ws);
        auto we = std::upper_bound(layout.word_ends.begin(), layout.word_ends.end(), start);
        if (we != layout.word_ends.end() && *we >= target.end) {
            return {start, *we};
        }
    }
    return {target.start, target.end};
}

// Accepts the two offsets in either order. A line gives one rectangle for each visually unbroken
// stretch, so a single text range can yield several where directions mix.
std::vector<SelectionRect> selection_geometry(const TextLayout& layout, std::uint64_t a,
                                              std::uint64_t b) {
    std::vector<SelectionRect> out;
    if (a > b) {
        std::swap(a, b);
    }
    if (a == b) {
        return out;
    }
    for (std::size_t i = 0; i < layout.lines.size(); ++i) {
        const LayoutLine& l = layout.lines[i];
        if (l.end < a || l.start >= b) {
            continue;
        }
        std::optional<SelectionRect> open;
        for (const Grapheme& g : graphemes(layout, l)) {
            // Only graphemes wholly within the range count; one that the range cuts through is
            // left out.
            const bool inside = g.start >= a && g.end <= b && g.end > g.start;
            // Edges less than 0.01 point apart are joined, so small rounding differences do not
            // split a rectangle.
            if (inside && open && std::fabs(open->x1 - g.x0) < 0.01f) {
                open->x1 = g.x1;
            } else if (inside) {
                if (open) {
                    out.push_back(*open);
                }
                open = SelectionRect{i, g.x0, l.top, g.x1, l.bottom};
            } else if (open) {
                out.push_back(*open);
                open.reset();
            }
        }
        // A stretch that reaches the line's right end has no later grapheme to close it.
        if (open) {
            out.push_back(*open);
        }
    }
    return out;
}

// Measures the runs themselves, since the line's own width excludes a wrapped line's trailing
// space. Gives nothing for a line index out of range, a line without runs, or an extent of zero
// width.
std::optional<std::pair<float, float>> line_run_extent(const TextLayout& layout, std::size_t line) {
    if (line >= layout.lines.size() || layout.lines[line].runs.empty()) {
        return std::nullopt;
    }
    float left = INFINITY;
    float right = -INFINITY;
    for (const GlyphRun& run : layout.lines[line].runs) {
        left = std::min(left, run.x);
        right = std::max(right, run.x + run.width);
    }
    if (!(left < right)) {
        return std::nullopt;
    }
    return std::make_pair(left, right);
}

} // namespace darv::layout
