#pragma once

// Positions on laid-out pages: carets, hit tests, selections, line moves, page labels and page
// lengths. Pure reads of a `PaginatedScript`; safe on any thread.

#include <darv/layout/pagination.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace darv::layout {

// Where a caret is drawn, in page points.
struct CaretRect {
    bool found = false;
    std::uint64_t page = 0;
    float x = 0;
    float top = 0;
    float bottom = 0;

    bool operator==(const CaretRect&) const = default;
};

// One laid-out line of a block on a page.
struct PageLine {
    std::uint64_t page = 0;
    std::uint64_t block = 0;
    std::uint64_t line = 0; // line index in the block's layout
    float x = 0;            // the item's origin
    float y = 0;
    float top = 0; // the line's extent on the page
    float bottom = 0;

    bool operator==(const PageLine&) const = default;
};

// A rectangle on a page, drawn under the text: (x0, y0) top-left, (x1, y1) bottom-right, points.
struct Highlight {
    std::uint64_t page = 0;
    float x0 = 0;
    float y0 = 0;
    float x1 = 0;
    float y1 = 0;

    bool operator==(const Highlight&) const = default;
};

// A text position (block, byte offset).
struct BlockOffset {
    std::uint64_t block = 0;
    std::uint64_t offset = 0;

    bool operator==(const BlockOffset&) const = default;
};

struct BlockRange {
    std::uint64_t block = 0;
    std::uint64_t start = 0;
    std::uint64_t end = 0;

    bool operator==(const BlockRange&) const = default;
};

// One numbered page of the page list.
struct PageLabelEntry {
    std::uint64_t block = 0; // the first block on the page
    std::string label;
    bool continues = false; // the page begins inside a block

    bool operator==(const PageLabelEntry&) const = default;
};

CaretRect caret_rect(const PaginatedScript& pages, std::uint64_t block, std::uint64_t offset);
CaretRect caret_rect_with_affinity(const PaginatedScript& pages, std::uint64_t block,
                                   std::uint64_t offset, bool upstream);
// The same as caret_rect, none when not found.
std::optional<CaretRect> find_caret_rect(const PaginatedScript& pages, std::uint64_t block,
                                         std::uint64_t offset);

std::vector<PageLine> page_lines(const PaginatedScript& pages, std::uint64_t page);
std::optional<BlockOffset> hit_test_line(const PaginatedScript& pages, std::uint64_t page, float x,
                                         float y);
BlockOffset hit_test_block(const PaginatedScript& pages, const PageLine& line, float x);
std::optional<BlockRange> word_range_at_point(const PaginatedScript& pages, std::uint64_t page,
                                              float x, float y);
std::optional<PageLine> line_above_or_below(const PaginatedScript& pages, const CaretRect& caret,
                                            bool down);

std::vector<Highlight> selection_rects(const PaginatedScript& pages, BlockOffset start,
                                       BlockOffset end);
std::vector<Highlight> selection_rects(const PaginatedScript& pages, std::uint64_t start_block,
                                       std::uint64_t start_offset, std::uint64_t end_block,
                                       std::uint64_t end_offset);
std::vector<Highlight> highlight_rects(const PaginatedScript& pages,
                                       const std::vector<std::uint64_t>& blocks);

std::optional<std::uint64_t> page_of_block(const PaginatedScript& pages, std::uint64_t block);
std::optional<std::string> page_label_of_block(const PaginatedScript& pages, std::uint64_t block);
std::vector<PageLabelEntry> page_labels(const PaginatedScript& pages);
std::vector<float> scene_page_lengths(const PaginatedScript& pages,
                                      const std::vector<std::uint64_t>& headings);

} // namespace darv::layout
