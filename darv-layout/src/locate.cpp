/*
 * Converts between positions in the script's text and places on the laid-out pages, in both
 * directions, without changing the pagination. Offsets pass through the block's offset map into
 * its layout's text and back. Layout coordinates become page coordinates by adding the origin of
 * the item that draws the line, so most queries first find that item or list a page's lines.
 * Selections, highlights and caret movement are built on these steps, and scene lengths on the
 * caret positions of the headings.
 */
#include <darv/layout/cursor.h>
#include <darv/layout/locate.h>
#include <darv/layout/scene_lengths.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace darv::layout {

namespace {

// The layouts go on past the blocks with the furniture's texts; the offset maps cover blocks
// alone, so both sizes are tested.
bool has_layout(const PaginatedScript& pages, std::uint64_t block) {
    return block < pages.layouts.size() && block < pages.offset_maps.size() &&
           pages.layouts[block] != nullptr;
}

// The page and `Lines` item of a block that draws the given line, searched from the block's
// first page.
std::optional<std::pair<std::uint64_t, PlacedItem>>
find_line_item(const PaginatedScript& pages, std::uint64_t block, std::uint64_t line) {
    const std::uint64_t from = block < pages.first_page.size() ? pages.first_page[block] : no_page;
    if (from == no_page) {
        return std::nullopt;
    }
    for (std::uint64_t p = from; p < pages.pages.size(); ++p) {
        for (const PlacedItem& item : pages.pages[p].items) {
            if (item.kind == PlacedItemKind::Lines && item.block == block &&
                item.first_line <= line && line < item.end_line) {
                return std::make_pair(p, item);
            }
        }
    }
    return std::nullopt;
}

// Used as a divisor, so margins that fill the page give 1 instead of zero or less.
float text_area(const PaginatedScript& pages) {
    return std::max(pages.page_height - pages.top_margin - pages.bottom_margin, 1.0f);
}

std::optional<PageLine> nearest_line(const PaginatedScript& pages, std::uint64_t page, float y) {
    const std::vector<PageLine> lines = page_lines(pages, page);
    if (lines.empty()) {
        return std::nullopt;
    }
    const PageLine* best = &lines[0];
    float best_distance = INFINITY;
    for (const PageLine& line : lines) {
        // Zero inside the line, otherwise the gap to its nearer edge: for a line from 100 to 112,
        // y = 120 gives 8. On a tie the earlier line stays.
        const float d = y < line.top ? line.top - y : (y > line.bottom ? y - line.bottom : 0.0f);
        if (d < best_distance) {
            best = &line;
            best_distance = d;
        }
    }
    return *best;
}

} // namespace

// One offset can have two places where a line wraps: the end of the upper line or the start of the
// lower. `upstream` asks for the one attached to the text before it. The result has `found` unset
// if the block has no layout or its line is on no page.
CaretRect caret_rect_with_affinity(const PaginatedScript& pages, std::uint64_t block,
                                   std::uint64_t offset, bool upstream) {
    if (!has_layout(pages, block)) {
        return {};
    }
    const TextLayout& layout = *pages.layouts[block];
    const std::uint64_t at = locate_map_offset(pages.offset_maps[block], offset);
    const bool inside = at < layout.text.size();
    // At the end of the text no character follows, so the caret attaches to the one before; at
    // offset 0 nothing comes before, so `upstream` is ignored.
    const LayoutCursor cursor = make_cursor(layout, at, inside ? upstream && at != 0 : true);
    const CursorGeometry g = cursor_geometry(layout, cursor);
    const float mid = (g.y0 + g.y1) / 2;
    std::uint64_t line = 0;
    for (std::size_t i = 0; i < layout.lines.size(); ++i) {
        if (layout.lines[i].top <= mid && mid <= layout.lines[i].bottom) {
            line = i;
            break;
        }
    }
    const auto found = find_line_item(pages, block, line);
    if (!found) {
        return {};
    }
    const PlacedItem& item = found->second;
    return {true, found->first, item.x + g.x0, item.y + g.y0, item.y + g.y1};
}

CaretRect caret_rect(const PaginatedScript& pages, std::uint64_t block, std::uint64_t offset) {
    return caret_rect_with_affinity(pages, block, offset, false);
}

std::optional<CaretRect> find_caret_rect(const PaginatedScript& pages, std::uint64_t block,
                                         std::uint64_t offset) {
    CaretRect rect = caret_rect(pages, block, offset);
    if (!rect.found) {
        return std::nullopt;
    }
    return rect;
}

// Lists body lines only, leaving out furniture and repeated cues, so clicks and caret movement
// pass those by. The x and y stored are the item's origin, not the line's, because callers
// subtract them to get back to layout coordinates.
std::vector<PageLine> page_lines(const PaginatedScript& pages, std::uint64_t page) {
    std::vector<PageLine> out;
    if (page >= pages.pages.size()) {
        return out;
    }
    for (const PlacedItem& item : pages.pages[page].items) {
        if (item.kind != PlacedItemKind::Lines || item.layout >= pages.layouts.size()) {
            continue;
        }
        const TextLayout& layout = *pages.layouts[item.layout];
        for (std::uint64_t l = item.first_line; l < item.end_line && l < layout.lines.size(); ++l) {
            out.push_back({page, item.block, l, item.x, item.y, item.y + layout.lines[l].top,
                           item.y + layout.lines[l].bottom});
        }
    }
    return out;
}

BlockOffset hit_test_block(const PaginatedScript& pages, const PageLine& line, float x) {
    if (!has_layout(pages, line.block)) {
        return {line.block, 0};
    }
    const TextLayout& layout = *pages.layouts[line.block];
    // Uses the middle of the line instead of the pointer's own height, so a click in the gap
    // between lines still lands on the chosen line.
    const std::uint64_t at =
        offset_at_point(layout, x - line.x, (line.top + line.bottom) / 2 - line.y);
    return {line.block, unmap_layout_offset(pages.offset_maps[line.block], at)};
}

// Takes the nearest line however far y is from it; the result is empty only for a page without
// lines or one that does not exist.
std::optional<BlockOffset> hit_test_line(const PaginatedScript& pages, std::uint64_t page, float x,
                                         float y) {
    const std::optional<PageLine> line = nearest_line(pages, page, y);
    if (!line) {
        return std::nullopt;
    }
    return hit_test_block(pages, *line, x);
}

std::optional<BlockRange> word_range_at_point(const PaginatedScript& pages, std::uint64_t page,
                                              float x, float y) {
    const std::optional<PageLine> line = nearest_line(pages, page, y);
    if (!line || !has_layout(pages, line->block)) {
        return std::nullopt;
    }
    const TextLayout& layout = *pages.layouts[line->block];
    auto [a, b] = word_at_point(layout, x - line->x, (line->top + line->bottom) / 2 - line->y);
    // The two ends may come in either order, while the range returned runs upwards.
    if (a > b) {
        std::swap(a, b);
    }
    const OffsetMap& map = pages.offset_maps[line->block];
    return BlockRange{line->block, unmap_layout_offset(map, a), unmap_layout_offset(map, b)};
}

// Finds the next line for moving the caret up or down, crossing pages without body lines. The
// caret's height matters only on its own page; on later ones the topmost line is taken going down
// and the lowest going up.
std::optional<PageLine> line_above_or_below(const PaginatedScript& pages, const CaretRect& caret,
                                            bool down) {
    const float mid = (caret.top + caret.bottom) / 2;
    std::uint64_t page = caret.page;
    bool first = true;
    while (page < pages.pages.size()) {
        const std::vector<PageLine> lines = page_lines(pages, page);
        const PageLine* best = nullptr;
        for (const PageLine& line : lines) {
            if (down) {
                // For a caret from 100 to 112 the middle is 106: its own line, starting at 100, is
                // left out and one starting at 112 qualifies.
                if ((!first || line.top >= mid) && (best == nullptr || line.top < best->top)) {
                    best = &line;
                }
            } else if ((!first || line.bottom <= mid) &&
                       (best == nullptr || line.bottom >= best->bottom)) {
                best = &line;
            }
        }
        if (best != nullptr) {
            return *best;
        }
        if (down) {
            ++page;
        } else if (page == 0) {
            break;
        } else {
            --page;
        }
        first = false;
    }
    return std::nullopt;
}

// Expects start before end; with the blocks the other way round the loop does not run and the
// result is empty.
std::vector<Highlight> selection_rects(const PaginatedScript& pages, BlockOffset start,
                                       BlockOffset end) {
    std::vector<Highlight> out;
    const std::uint64_t blocks = pages.offset_maps.size();
    if (blocks == 0 || start.block >= blocks) {
        return out;
    }
    // An end past the last block selects up to the end of that block.
    const std::uint64_t last = std::min(end.block, blocks - 1);
    for (std::uint64_t b = start.block; b <= last; ++b) {
        if (!has_layout(pages, b)) {
            continue;
        }
        const OffsetMap& map = pages.offset_maps[b];
        const std::uint64_t len = map.source_len;
        const std::uint64_t raw_a = b == start.block ? start.offset : 0;
        const std::uint64_t a = std::min(raw_a, len);
        // Blocks before the last are taken to their full source length, and an end offset beyond
        // the text is cut to it.
        const std::uint64_t e = b == end.block && end.offset <= len ? end.offset : len;
        const std::uint64_t la = locate_map_offset(map, a);
        const std::uint64_t lb = locate_map_offset(map, e);
        // Nothing visible is selected in this block, as with an empty one in the middle of a
        // selection. A strip 6 wide at the caret shows that it is included; the block where the
        // selection ends gets none.
        if (la >= lb) {
            if (b != end.block) {
                const CaretRect caret = caret_rect(pages, b, raw_a);
                if (caret.found) {
                    out.push_back({caret.page, caret.x, caret.top, caret.x + 6, caret.bottom});
                }
            }
            continue;
        }
        for (const SelectionRect& r : selection_geometry(*pages.layouts[b], la, lb)) {
            // Looked up for each rectangle, since the lines of one block may lie on different
            // pages.
            const auto found = find_line_item(pages, b, r.line);
            if (!found) {
                continue;
            }
            const PlacedItem& item = found->second;
            out.push_back(
                {found->first, r.x0 + item.x, r.y0 + item.y, r.x1 + item.x, r.y1 + item.y});
        }
    }
    return out;
}

std::vector<Highlight> selection_rects(const PaginatedScript& pages, std::uint64_t start_block,
                                       std::uint64_t start_offset, std::uint64_t end_block,
                                       std::uint64_t end_offset) {
    return selection_rects(pages, BlockOffset{start_block, start_offset},
                           BlockOffset{end_block, end_offset});
}

std::vector<Highlight> highlight_rects(const PaginatedScript& pages,
                                       const std::vector<std::uint64_t>& blocks) {
    std::vector<Highlight> out;
    // As a set, a block listed twice is still highlighted once.
    const std::set<std::uint64_t> wanted(blocks.begin(), blocks.end());
    if (wanted.empty()) {
        return out;
    }
    for (std::uint64_t p = 0; p < pages.pages.size(); ++p) {
        for (const PlacedItem& item : pages.pages[p].items) {
            // A cue repeated after a page break is highlighted along with its block, unlike in
            // `page_lines`.
            if ((item.kind != PlacedItemKind::Lines && item.kind != PlacedItemKind::ContinuedCue) ||
                !wanted.contains(item.block) || item.layout >= pages.layouts.size()) {
                continue;
            }
            const TextLayout& layout = *pages.layouts[item.layout];
            for (std::uint64_t l = item.first_line; l < item.end_line && l < layout.lines.size();
                 ++l) {
                const auto extent = line_run_extent(layout, l);
                if (!extent) {
                    continue;
                }
                // Reaches 2 beyond the text on either side; lines without runs were skipped above.
                out.push_back({p, item.x + extent->first - 2, item.y + layout.lines[l].top,
                               item.x + extent->second + 2, item.y + layout.lines[l].bottom});
            }
        }
    }
    return out;
}

// An entry that does not name an existing page gives an empty result, like a block outside the
// table.
std::optional<std::uint64_t> page_of_block(const PaginatedScript& pages, std::uint64_t block) {
    if (block >= pages.first_page.size() || pages.first_page[block] >= pages.pages.size()) {
        return std::nullopt;
    }
    return pages.first_page[block];
}

std::optional<std::string> page_label_of_block(const PaginatedScript& pages, std::uint64_t block) {
    const auto page = page_of_block(pages, block);
    if (!page) {
        return std::nullopt;
    }
    return pages.pages[*page].label_text();
}

// One entry per numbered page with body text: its first block, its label, and whether that block
// began on an earlier page. These are the same facts page locks are matched by when labels are
// assigned.
std::vector<PageLabelEntry> page_labels(const PaginatedScript& pages) {
    std::vector<PageLabelEntry> out;
    for (const LaidPage& page : pages.pages) {
        if (!page.numbered) {
            continue;
        }
        for (const PlacedItem& item : page.items) {
            if (item.kind == PlacedItemKind::Lines) {
                out.push_back({item.block, page.label_text(), item.first_line != 0});
                break;
            }
        }
    }
    return out;
}

namespace {

// The numbered pages among the first `end`: only the title page, always the first, is not
// numbered, so the last of them counts them by its number.
std::uint64_t numbered_pages_before(const PaginatedScript& pages, std::uint64_t end) {
    end = std::min<std::uint64_t>(end, pages.pages.size());
    if (end == 0) {
        return 0;
    }
    const LaidPage& last = pages.pages[end - 1];
    return last.numbered ? last.number : 0;
}

} // namespace

// Counts the numbered pages before the last as full and adds the part of the last one filled down
// to its lowest line. Three numbered pages with the last filled to 324 of 648 give 2.5. A last
// page without lines adds nothing.
float PaginatedScript::length_in_pages() const {
    const std::uint64_t numbered = numbered_pages_before(*this, pages.size());
    if (numbered == 0) {
        return 0;
    }
    const std::uint64_t last = pages.size() - 1;
    float bottom = top_margin;
    bool any = false;
    for (const PageLine& line : page_lines(*this, last)) {
        bottom = any ? std::max(bottom, line.bottom) : line.bottom;
        any = true;
    }
    const float f = std::clamp((bottom - top_margin) / text_area(*this), 0.0f, 1.0f);
    return static_cast<float>(numbered - 1) + f;
}

std::vector<float> scene_page_lengths(const PaginatedScript& pages,
                                      const std::vector<std::uint64_t>& headings) {
    return scene_page_lengths_between(pages, headings, 0, headings.size());
}

// The lengths of the scenes from `first` up to `end`, each measured from its heading to the next
// heading that is on a page, or to the end of the script. The headings are expected in script
// order.
std::vector<float> scene_page_lengths_between(const PaginatedScript& pages,
                                              const std::vector<std::uint64_t>& headings,
                                              std::size_t first, std::size_t end) {
    // Numbered pages before the heading's page plus how far down it stands: a quarter of the way
    // down page 3 is 2.25.
    auto position = [&](std::uint64_t block) -> std::optional<float> {
        const CaretRect caret = caret_rect(pages, block, 0);
        if (!caret.found) {
            return std::nullopt;
        }
        const std::uint64_t before = numbered_pages_before(pages, caret.page);
        const float f = std::clamp((caret.top - pages.top_margin) / text_area(pages), 0.0f, 1.0f);
        return static_cast<float>(before) + f;
    };
    // `end` is limited first and `first` then to it, so their difference cannot wrap round in the
    // reserve below.
    end = std::min(end, headings.size());
    first = std::min(first, end);
    const float total = pages.length_in_pages();
    // Each heading's place is found once; the scan for the next placed heading past `end` stops
    // at the first one found, so a range costs its own scenes and rarely more.
    std::vector<std::optional<float>> positions;
    // Fills the list in order up to i. The reference it returns lasts only until the next call
    // that adds a position, so its value is used at once.
    const auto place = [&](std::size_t i) -> const std::optional<float>& {
        while (first + positions.size() <= i) {
            positions.push_back(position(headings[first + positions.size()]));
        }
        return positions[i - first];
    };
    std::vector<float> out;
    out.reserve(end - first);
    for (std::size_t i = first; i < end; ++i) {
        // A heading that is on no page starts at the total, which leaves its scene a length of 0.
        const float start = place(i).value_or(total);
        float finish = total;
        // Runs past `end` on purpose: the last scene asked for is closed by a heading outside the
        // range.
        for (std::size_t j = i + 1; j < headings.size(); ++j) {
            if (const auto& at = place(j)) {
                finish = *at;
                break;
            }
        }
        out.push_back(std::max(finish - start, 0.0f));
    }
    return out;
}

} // namespace darv::layout
