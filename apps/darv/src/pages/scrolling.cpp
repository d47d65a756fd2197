/*
 * Turns caret and page positions, laid out in page points, into scroll offsets of the column in
 * pixels. The moving functions work out a target, store it in `scroll_y`, render the pages now
 * near the view and return the offset to scroll to; most share `moved_to` for this. They give up
 * before changing anything when the caret or page is not found. `caret_visibility` makes the same
 * conversion but only reports.
 */
#include "pages/scrolling.h"

#include "pages/geometry.h"
#include "pages/page_images.h"

#include <darv/editor/motion.h>
#include <darv/layout/locate.h>

#include <algorithm>
#include <cmath>

namespace darv::app::pages {

namespace {

std::optional<layout::CaretRect> caret_of(const PageViewState& view,
                                          const editor::Editor& editor) {
    const editor::TextPos caret = editor.selection().caret;
    return layout::find_caret_rect(view.paginated, caret.block, caret.byte);
}

// The offset is stored before rendering, since the pages to draw are chosen from the view state.
// Only the top is limited here; a target past the last page is stored as it is.
float moved_to(PageViewState& view, float target) {
    view.scroll_y = std::max(target, 0.0f);
    render_visible_pages(view);
    return scroll_target(view);
}

} // namespace

std::optional<float> scroll_caret_into_view(PageViewState& view, const editor::Editor& editor,
                                            bool typewriter) {
    std::optional<layout::CaretRect> rect = caret_of(view, editor);
    if (!rect)
        return std::nullopt;
    PageGeometry g = page_geometry(view);
    float top = g.page_top(rect->page) + rect->top * g.pixels_per_point;
    float bottom = g.page_top(rect->page) + rect->bottom * g.pixels_per_point;
    float target = 0;
    if (typewriter) {
        target = (top + bottom) / 2 - view.viewport_height / 2;
        // The tolerance stops rounding differences from scrolling the view again at each
        // keystroke.
        if (std::fabs(target - view.scroll_y) <= 1)
            return std::nullopt;
    } else if (top < view.scroll_y + caret_margin) {
        // With a scroll of 1000, a caret top at 1040 is inside the margin (below 1064), so the
        // target is 912 and the caret ends 128 below the edge. This side is tested first and wins
        // when the view is too short for both margins.
        target = top - caret_scroll_room;
    } else if (bottom > view.scroll_y + view.viewport_height - caret_margin) {
        // With a scroll of 1000 and a height of 800, a caret bottom at 1750 passes 1736, so the
        // target is 1078 and the view ends at 1878, 128 below the caret.
        target = bottom - view.viewport_height + caret_scroll_room;
    } else {
        return std::nullopt;
    }
    return moved_to(view, target);
}

std::optional<float> centre_caret_line(PageViewState& view, const editor::Editor& editor) {
    std::optional<layout::CaretRect> rect = caret_of(view, editor);
    if (!rect)
        return std::nullopt;
    PageGeometry g = page_geometry(view);
    float middle = (rect->top + rect->bottom) / 2 * g.pixels_per_point + g.page_top(rect->page);
    return moved_to(view, middle - view.viewport_height / 2);
}

std::optional<float> go_to_page(PageViewState& view, editor::Editor& editor, std::int32_t number) {
    const std::vector<layout::LaidPage>& laid = view.paginated.pages;
    auto found = std::find_if(laid.begin(), laid.end(), [&](const layout::LaidPage& page) {
        // The sign is checked before the cast, as a negative number would turn into a large
        // unsigned one.
        return page.numbered && number > 0 && page.number == std::uint32_t(number);
    });
    if (found == laid.end())
        return std::nullopt;
    std::size_t index = std::size_t(found - laid.begin());
    std::vector<layout::PageLine> lines = layout::page_lines(view.paginated, index);
    // A page without lines leaves the caret where it was, but the view still goes there.
    if (!lines.empty()) {
        layout::BlockOffset at = layout::hit_test_block(view.paginated, lines.front(),
                                                        lines.front().x);
        editor.set_caret(at.block, at.offset, editor::SelectMode::Move);
    }
    // Leaves out the gap above the page, which therefore stays visible over its top edge.
    return moved_to(view, float(index) * page_geometry(view).pitch);
}

std::optional<float> page_caret(PageViewState& view, editor::Editor& editor,
                                editor::VerticalDirection direction, editor::SelectMode mode) {
    bool down = direction == editor::VerticalDirection::Down;
    std::optional<layout::CaretRect> rect = caret_of(view, editor);
    if (!rect)
        return std::nullopt;
    PageGeometry g = page_geometry(view);
    float s = g.pixels_per_point;
    float screenful = 0.85f * view.viewport_height;
    // `std::max` would pass a NaN height on, so that case takes the quarter page directly. A view
    // of 800 steps 680; one of 200 would step 170 and gets 272 at a pitch of 1088.
    float step = std::isnan(screenful) ? 0.25f * g.pitch : std::max(screenful, 0.25f * g.pitch);
    if (!down)
        step = -step;

    float target_y = (rect->top + rect->bottom) / 2 * s + g.page_top(rect->page) + step;
    std::size_t last_page = view.paginated.pages.empty() ? 0 : view.paginated.pages.size() - 1;
    float page_f = std::floor((target_y - page_gap) / g.pitch);
    // A target above the first page, or a NaN, gives page 0, and one past the end gives the last
    // page.
    std::size_t page = page_f > 0 ? std::min(std::size_t(page_f), last_page) : 0;
    // A target in the gap between two pages is held to the bottom of the upper one.
    float y = std::clamp((target_y - g.page_top(page)) / s, 0.0f, g.page_height);

    editor::Selection before = editor.selection();
    editor::click_at_point(editor, view.paginated, page, rect->x, y, mode);
    // An unchanged selection means the click found no other place, as on the first or last line,
    // so the caret goes to the document's edge.
    if (editor.selection() == before)
        editor::move_to_document_edge(editor, down ? editor::Edge::End : editor::Edge::Start, mode);

    view.scroll_y = std::max(view.scroll_y + step, 0.0f);
    render_visible_pages(view);
    return scroll_target(view);
}

// Uses no margin: a caret partly in view, or just touching an edge, counts as visible.
CaretVisibility caret_visibility(const PageViewState& view, const editor::Editor& editor) {
    std::optional<layout::CaretRect> rect = caret_of(view, editor);
    if (!rect)
        return CaretVisibility::Visible;
    PageGeometry g = page_geometry(view);
    float top = g.page_top(rect->page) + rect->top * g.pixels_per_point;
    float bottom = g.page_top(rect->page) + rect->bottom * g.pixels_per_point;
    if (bottom < view.scroll_y)
        return CaretVisibility::Above;
    if (top > view.scroll_y + view.viewport_height)
        return CaretVisibility::Below;
    return CaretVisibility::Visible;
}

} // namespace darv::app::pages
