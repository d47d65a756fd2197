/*
 * Turns byte positions in laid-out text into caret points, scroll offsets and selection
 * rectangles. A field measures its caret on the first visual line only, after measure_caret has
 * turned a grapheme index into a byte. An area goes through area_selection_geometry, which answers
 * with a caret point or with highlight rectangles. Both caret paths use position_in_cluster to
 * place a caret inside a glyph cluster. Nothing is kept between calls, so the lines must come from
 * a layout of the same text.
 */
#include "text_input/caret.h"

#include <darv/core/text.h>

#include <algorithm>
#include <optional>

namespace darv::app {

namespace {

// Cluster byte ranges are of the whole text; the area works in source-line bytes.
struct Span {
    std::size_t start;
    std::size_t end;
    float x0;
    float x1;
    bool rtl;
};

std::size_t byte_of_grapheme(std::string_view text, std::size_t index) {
    const std::vector<std::size_t> bounds = core::grapheme_boundaries(text);
    return index < bounds.size() ? bounds[index] : text.size();
}

} // namespace

// One cluster may cover several graphemes, so its width is split evenly among them. With x0 10, x1
// 40 and three graphemes, the start of the third gives a share of 20: x is 30 left to right and 20
// right to left.
float position_in_cluster(std::string_view text, std::size_t start, std::size_t end, float x0,
                          float x1, bool rtl, std::size_t byte) {
    start = std::min(start, text.size());
    end = std::clamp(end, start, text.size());
    // The clusters that begin before `byte` each take an equal share of the glyphs' width.
    const std::vector<std::size_t> bounds =
        core::grapheme_boundaries(text.substr(start, end - start));
    const std::size_t count = std::max<std::size_t>(bounds.size() - 1, 1);
    std::size_t before = 0;
    for (std::size_t i = 0; i + 1 < bounds.size() && start + bounds[i] < byte; ++i)
        ++before;
    float share = (x1 - x0) * static_cast<float>(before) / static_cast<float>(count);
    return rtl ? x1 - share : x0 + share;
}

CaretMeasure measure_caret(const std::vector<ui::VisualLine>& lines, std::string_view text,
                           float text_width, float area_width, std::size_t index,
                           FieldAlignment alignment) {
    return measure_caret_at_byte(lines, text, text_width, area_width,
                                 byte_of_grapheme(text, index), alignment);
}

CaretMeasure measure_caret_at_byte(const std::vector<ui::VisualLine>& lines,
                                   std::string_view text, float text_width, float area_width,
                                   std::size_t byte, FieldAlignment alignment) {
    float x = 0;
    if (!lines.empty() && !lines.front().clusters.empty()) {
        const std::size_t b = std::min(byte, text.size());
        std::vector<Span> spans;
        for (const ui::GlyphCluster& g : lines.front().clusters) {
            // Consecutive glyphs with the same byte range become one span, so the caret divides
            // their joint width and not that of the first glyph alone.
            if (!spans.empty() && spans.back().start == g.start && spans.back().end == g.end) {
                spans.back().x0 = std::min(spans.back().x0, g.x);
                spans.back().x1 = std::max(spans.back().x1, g.x + g.advance);
            } else {
                spans.push_back({g.start, g.end, g.x, g.x + g.advance, g.is_rtl()});
            }
        }
        const Span* holder = nullptr;
        for (const Span& s : spans)
            if (s.start <= b && b < s.end) {
                holder = &s;
                break;
            }
        if (holder) {
            x = position_in_cluster(text, holder->start, holder->end, holder->x0, holder->x1,
                                    holder->rtl, b);
        } else {
            // No span holds the byte, as at the end of the text. The caret takes the trailing edge
            // of the span with the greatest end byte, which in mixed-direction text need not be
            // the rightmost one.
            const Span* last = &spans.front();
            for (const Span& s : spans)
                if (s.end >= last->end)
                    last = &s;
            x = last->rtl ? last->x0 : last->x1;
        }
    }
    float scroll = 0;
    if (alignment == FieldAlignment::Right) {
        // Overflowing right-aligned text begins left of the area, so the scroll is negative: area
        // 100, text 150 and x 20 give -35, which leaves the caret 5 inside the left edge.
        float s = area_width - text_width + x - 5;
        if (s < 0 && text_width > area_width)
            scroll = s;
    } else {
        // Area 100 and x 120 give 25, which keeps the caret 5 short of the right edge.
        float s = x + 5 - area_width;
        if (s > 0)
            scroll = s;
    }
    return {x, scroll};
}

ui::Point area_caret_point(const std::vector<ui::VisualLine>& lines, std::string_view text,
                           float layout_width, std::size_t line, std::size_t byte, bool rtl) {
    std::optional<ui::Point> found;
    for (const ui::VisualLine& v : lines) {
        if (v.source_line != line)
            continue;
        std::size_t b = v.source_start + byte;
        if (v.clusters.empty()) {
            if (!found)
                found = ui::Point{rtl || v.is_rtl ? layout_width : 0.0f, v.top};
            continue;
        }
        bool held = false;
        for (const ui::GlyphCluster& g : v.clusters)
            if (g.start <= b && b < g.end) {
                found = ui::Point{position_in_cluster(text, g.start, g.end, g.x, g.x + g.advance,
                                                      g.is_rtl(), b),
                                  v.top};
                held = true;
                break;
            }
        if (held)
            break;
        // At a soft wrap the byte ends this row and begins the next. This point is provisional:
        // the loop goes on, and a later row that holds the byte replaces it.
        for (const ui::GlyphCluster& g : v.clusters)
            if (g.end == b) {
                found = ui::Point{g.is_rtl() ? g.x : g.x + g.advance, v.top};
                break;
            }
    }
    ui::Point p = found.value_or(ui::Point{rtl ? layout_width : 0.0f, 0.0f});
    // Stays one unit inside the right edge: at width 200, x 200 becomes 199. The inner max keeps
    // the clamp's bounds in order for widths below 1.
    p.x = layout_width > 0 ? std::clamp(p.x, 0.0f, std::max(0.0f, layout_width - 1)) : 0.0f;
    return p;
}

std::vector<ui::Rectangle> area_selection_rects(const std::vector<ui::VisualLine>& lines,
                                                TextPoint start, TextPoint end) {
    std::vector<ui::Rectangle> out;
    for (const ui::VisualLine& v : lines) {
        if (v.source_line < start.line || v.source_line > end.line)
            continue;
        std::size_t from = v.source_start + (v.source_line == start.line ? start.byte : 0);
        // Rows of earlier source lines are selected to their end, so the largest size_t serves as
        // no upper limit.
        std::size_t to = v.source_line == end.line ? v.source_start + end.byte
                                                   : static_cast<std::size_t>(-1);
        std::vector<std::pair<float, float>> spans;
        for (const ui::GlyphCluster& g : v.clusters)
            if (g.start < to && from < g.end)
                spans.emplace_back(g.x, g.x + g.advance);
        // Merging compares neighbours only, and mixed-direction text can list clusters out of
        // left-to-right order.
        std::sort(spans.begin(), spans.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<std::pair<float, float>> merged;
        for (const auto& s : spans) {
            // The half-unit tolerance closes hairline gaps: 0 to 10 and 10.3 to 20 become one
            // rectangle, while a span from 25 stays separate.
            if (!merged.empty() && s.first <= merged.back().second + 0.5f)
                merged.back().second = std::max(merged.back().second, s.second);
            else
                merged.push_back(s);
        }
        for (const auto& [x0, x1] : merged)
            if (x1 > x0)
                out.push_back(ui::Rectangle{x0, v.top, x1 - x0, v.height});
    }
    return out;
}

AreaGeometry area_selection_geometry(const std::vector<ui::VisualLine>& lines,
                                     std::string_view text, float layout_width, TextPoint cursor,
                                     std::optional<TextPoint> anchor, bool rtl) {
    if (anchor && !(*anchor == cursor)) {
        // The anchor may lie after the cursor, but area_selection_rects needs its start first.
        const bool anchor_first = anchor->line < cursor.line ||
                                  (anchor->line == cursor.line && anchor->byte < cursor.byte);
        return anchor_first ? area_selection_rects(lines, *anchor, cursor)
                            : area_selection_rects(lines, cursor, *anchor);
    }
    return area_caret_point(lines, text, layout_width, cursor.line, cursor.byte, rtl);
}

} // namespace darv::app
