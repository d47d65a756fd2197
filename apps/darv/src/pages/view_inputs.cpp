/*
 * Gathers what the page overlays draw into one `PagesViewInput`, leaving positions in page points
 * and giving the page size in pixels. The caret and the selection exclude each other and are
 * looked up wherever they lie. Matches and margin markers are limited to the range from
 * `marked_pages`, tested block by block with `is_block_marked`, so a long script costs little
 * while scrolling.
 */
#include "pages/view_inputs.h"

#include "pages/geometry.h"

#include <darv/core/text.h>
#include <darv/layout/locate.h>

#include <algorithm>
#include <cmath>

namespace darv::app::pages {

namespace {

// Converting a negative or NaN float to an unsigned integer is undefined, so both become 0 first.
std::size_t non_negative_index(float v) {
    return v > 0 ? std::size_t(v) : 0;
}

void add_rects(std::vector<PageItemRect>& out, const std::vector<layout::Highlight>& rects) {
    for (const layout::Highlight& h : rects)
        out.push_back({h.page, {h.x0, h.y0, h.x1, h.y1}});
}

bool is_blank(std::string_view text) {
    return core::trim_white_space(text).empty();
}

} // namespace

// With a scroll of 2000, a height of 800, a gap of 32 and a pitch of 1088, `first` is 1 and `last`
// is 3, which gives [0, 5) before the limit to the page count. A pitch that is not positive gives
// an empty range.
MarkedPages marked_pages(const PageViewState& view) {
    PageGeometry g = page_geometry(view);
    std::size_t n = view.paginated.pages.size();
    if (!(g.pitch > 0))
        return {0, 0};
    std::size_t first = non_negative_index(std::floor((view.scroll_y - page_gap) / g.pitch));
    std::size_t last =
        non_negative_index(std::ceil((view.scroll_y + view.viewport_height) / g.pitch));
    std::size_t begin = first > 0 ? first - 1 : 0;
    return {std::min(n, begin), std::min(n, last + 2)};
}

bool is_block_marked(const PageViewState& view, const MarkedPages& pages, std::size_t block) {
    std::optional<std::uint64_t> page = layout::page_of_block(view.paginated, block);
    if (!page)
        return false;
    auto in = [&](std::uint64_t p) { return p >= pages.begin && p < pages.end; };
    // The next page counts too because a block can run on from its first page. No page beyond that
    // is considered.
    return in(*page) || in(*page + 1);
}

PagesViewInput page_view_input(const PageViewState& view, const editor::Editor& editor,
                               const CaretConditions& caret,
                               const std::vector<editor::FindMatch>& matches, bool typewriter) {
    const layout::PaginatedScript& pages = view.paginated;
    const core::Script& script = editor.script();
    PageGeometry g = page_geometry(view);
    bool urdu = script.settings.language == core::Language::Urdu;

    PagesViewInput in;
    in.view = &view;
    in.scale = g.pixels_per_point;
    in.page_width = pages.page_width * g.pixels_per_point;
    in.page_height = pages.page_height * g.pixels_per_point;
    in.urdu_script = urdu;
    // Half a view of room below the last page lets typewriter mode centre even the last line.
    in.bottom_padding = typewriter ? std::max(view.viewport_height * 0.5f, page_gap) : page_gap;

    // 1. The caret or the selection.
    const editor::Selection& sel = editor.selection();
    if (!sel.is_empty()) {
        editor::TextPos a = sel.start();
        editor::TextPos b = sel.end();
        add_rects(in.selection, layout::selection_rects(pages, a.block, a.byte, b.block, b.byte));
    } else if (caret.allows_caret()) {
        const std::optional<editor::Affinity>& affinity = editor.affinity();
        // An affinity recorded for another position is stale and ignored. Upstream puts the caret
        // at the end of the earlier line where a wrapped line breaks.
        bool upstream = affinity && affinity->upstream && affinity->pos == sel.caret;
        layout::CaretRect r =
            layout::caret_rect_with_affinity(pages, sel.caret.block, sel.caret.byte, upstream);
        if (r.found)
            in.caret = r;
    }

    // 2. Matches and markers on the pages around the view.
    MarkedPages near = marked_pages(view);
    for (const editor::FindMatch& m : matches)
        if (is_block_marked(view, near, m.block))
            add_rects(in.matches, layout::selection_rects(pages, m.block, m.start, m.block, m.end));

    float note_offset = script.settings.scene_numbers ? 54 : 20;
    // Comment and alternates markers keep a fixed distance from the page edge, on the left for
    // Urdu and on the right otherwise.
    float comment_x = urdu ? 30 : pages.page_width - 30;
    float alternates_x = urdu ? 52 : pages.page_width - 52;
    // A marked block starts on a page from the one before the range to its last, so only the
    // blocks placed on those pages are looked at.
    std::size_t from = script.blocks.size(), to = 0;
    // Starts one page early because `is_block_marked` accepts a block whose next page is in the
    // range. `near.end` never exceeds the page count, so the index is valid.
    for (std::size_t p = near.begin > 0 ? near.begin - 1 : 0; p < near.end; ++p)
        for (const layout::PlacedItem& item : pages.pages[p].items)
            if (item.kind == layout::PlacedItemKind::Lines && item.block < script.blocks.size()) {
                // With no lines found, `from` stays at the block count and `to` at 0, and the loop
                // below does not run.
                from = std::min<std::size_t>(from, item.block);
                to = std::max<std::size_t>(to, item.block + 1);
            }
    for (std::size_t i = from; i < to; ++i) {
        const core::Block& block = script.blocks[i];
        bool note = block.kind == core::BlockKind::SceneHeading && !is_blank(block.note);
        // Resolved comments do not count, and several open ones still give a single marker.
        bool comment = std::any_of(block.comments.begin(), block.comments.end(),
                                   [](const core::Comment& c) { return !c.resolved; });
        bool alternates = !block.alternates.empty();
        // The range is tested again since `from` to `to` is one unbroken run and may include
        // blocks placed elsewhere.
        if (!(note || comment || alternates) || !is_block_marked(view, near, i))
            continue;
        // Offset 0 puts the markers level with the block's first line, even when the block
        // continues on the next page.
        layout::CaretRect r = layout::caret_rect(pages, i, 0);
        if (!r.found)
            continue;
        float middle = (r.top + r.bottom) / 2;
        if (note) {
            // The note sits before the start of the text: with scene numbers, a left-to-right
            // heading at x 108 gets its note at 54.
            float x = block.is_rtl(urdu) ? r.x + note_offset : r.x - note_offset;
            in.notes.push_back({r.page, x, middle, i});
        }
        if (comment)
            in.comments.push_back({r.page, comment_x, middle, i});
        // The count passed is one more than the stored alternates, so two of them give 3.
        if (alternates)
            in.alternates.push_back(
                {r.page,
                 {i, block.alternates.size() + 1, block.alternate_at, alternates_x, middle, urdu}});
    }
    return in;
}

} // namespace darv::app::pages
