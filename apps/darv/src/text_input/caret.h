#pragma once

// Caret and selection geometry read from the laid-out glyphs, so right-to-left runs get their
// carets where a writer expects them: inside an Urdu run a later position lies further left.
// Positions are in the laid-out text's own coordinates; widgets add their own offsets.

#include <darv/ui/font.h>
#include <darv/ui/geometry.h>
#include <darv/ui/layout.h>

#include <cstddef>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

namespace darv::app {

enum class FieldAlignment : std::uint8_t { Left, Center, Right };

struct CaretMeasure {
    float x = 0;
    float scroll = 0;
    bool operator==(const CaretMeasure&) const = default;
};

// The x of a byte offset inside a glyph range drawn from x0 to x1: a ligature's width is shared
// out evenly over the grapheme clusters it draws.
float position_in_cluster(std::string_view text, std::size_t start, std::size_t end, float x0,
                          float x1, bool rtl, std::size_t byte);

// The caret x of grapheme `index` on the first visual line, and the scroll offset that keeps it
// 5 px inside a text area `area_width` wide, for a paragraph `text_width` wide.
CaretMeasure measure_caret(const std::vector<ui::VisualLine>& lines, std::string_view text,
                           float text_width, float area_width, std::size_t index,
                           FieldAlignment alignment);
// The same for the caret at byte `byte`.
CaretMeasure measure_caret_at_byte(const std::vector<ui::VisualLine>& lines,
                                   std::string_view text, float text_width, float area_width,
                                   std::size_t byte, FieldAlignment alignment);

// The caret of byte `byte` of source line `line` in a multi-line text `layout_width` wide.
ui::Point area_caret_point(const std::vector<ui::VisualLine>& lines, std::string_view text,
                           float layout_width, std::size_t line, std::size_t byte, bool rtl);

struct TextPoint {
    std::size_t line = 0;
    std::size_t byte = 0; // within the source line
    bool operator==(const TextPoint&) const = default;
};

// One rectangle per visually contiguous selected stretch of each visual line.
std::vector<ui::Rectangle> area_selection_rects(const std::vector<ui::VisualLine>& lines,
                                                TextPoint start, TextPoint end);

// What a text area draws for its cursor: the selection's rectangles when the anchor and the
// cursor differ, else the caret point.
using AreaGeometry = std::variant<ui::Point, std::vector<ui::Rectangle>>;
AreaGeometry area_selection_geometry(const std::vector<ui::VisualLine>& lines,
                                     std::string_view text, float layout_width, TextPoint cursor,
                                     std::optional<TextPoint> anchor, bool rtl);

} // namespace darv::app
