/*
 * Turns presses and drags on the laid-out pages into a caret or a selection in the editor. A press
 * on a text page records its place and phase, and later drags read that record to tell whether
 * they belong to a press and have gone far enough to select. Page points are measured in points
 * but scrolling and thresholds in pixels, so the geometry's pixels per point converts between
 * them. A drag near the top or bottom of the viewport also scrolls the pages.
 */
#include "input/page_pointer.h"

#include "app/message.h"
#include "app/state.h"
#include "pages/app_pages.h"
#include "pages/geometry.h"
#include "pages/page_images.h"

#include <darv/editor/motion.h>

#include <cmath>

namespace darv::app::input {

// Carries a point that ran off its page over to the neighbour, with the border in the middle of
// the gap. At scale 1, height 800 and a gap of 20, y 815 on page 0 is past 810 and becomes page 1
// at 815 - 820 = -5.
PagePoint page_under_drag(PagePoint p, float s, float h, std::size_t page_count) {
    // Written as a negation so that NaN is turned away along with zero and negative scales, before
    // the divisions.
    if (!(s > 0))
        return p;
    // The gap is in pixels at any zoom, so it is divided by the scale to compare it with points.
    float gap = (pages::page_gap / s) * 0.5f;
    float stride = (s * h + pages::page_gap) / s;
    // On the last page the point stays below the edge, and on the first page above it, for want of
    // a neighbour.
    while (p.y > h + gap && p.page + 1 < page_count) {
        ++p.page;
        p.y -= stride;
    }
    while (p.y < -gap && p.page > 0) {
        --p.page;
        p.y += stride;
    }
    return p;
}

Task on_page_pointer(App& app, PagePointer kind, PagePoint point) {
    pages::PageViewState& view = app.pages;
    const layout::PaginatedScript& laid = view.paginated;
    pages::PageGeometry g = pages::page_geometry(view);
    float s = g.pixels_per_point;
    Task closing;

    // 1. Presses close the overlays; a drag needs a press and the threshold.
    if (kind != PagePointer::Drag) {
        closing = app.update(Message::CloseOverlays{});
    } else {
        if (view.press.phase == pages::PressPhase::None)
            return Task::none();
        // On another page the distance means nothing, so crossing over starts the drag at once.
        // Once Dragging, the threshold is not tested again, and the pointer may return to where it
        // began.
        if (view.press.phase == pages::PressPhase::Pressed && point.page == view.press.page) {
            float distance = std::hypot(s * (point.x - view.press.x), s * (point.y - view.press.y));
            if (distance <= drag_threshold)
                return Task::none();
        }
        view.press.phase = pages::PressPhase::Dragging;
    }

    // 2. The pages take the keyboard back from the find field; suggestions go.
    app.completion.completions.reset();
    app.find.focused = false;
    std::uint64_t count = app.editor.change_count();
    Task scroll;
    auto record_press = [&] {
        view.press = {point.page, point.x, point.y, pages::PressPhase::Pressed};
    };

    // 3. By kind.
    switch (kind) {
    case PagePointer::Click: {
        bool title_page = point.page < laid.pages.size() && !laid.pages[point.page].numbered;
        if (title_page) {
            // No press is kept, so moving the pointer while the title page editor opens does not
            // select text.
            view.press.phase = pages::PressPhase::None;
            return Task::batch({std::move(closing), app.update(Message::EditTitlePage{})});
        }
        record_press();
        editor::click_at_point(app.editor, laid, point.page, point.x, point.y,
                               app.input.modifiers.shift() ? editor::SelectMode::Extend
                                                           : editor::SelectMode::Move);
        break;
    }
    case PagePointer::Drag: {
        PagePoint at = page_under_drag(point, s, laid.page_height, laid.pages.size());
        editor::click_at_point(app.editor, laid, at.page, at.x, at.y, editor::SelectMode::Extend);
        // Pixels from the top of the document, counting a gap above the first page too: page 2 at
        // scale 1.5, height 800 and gap 20 starts at 20 + 2 * 1220 = 2460. Taking off the scroll
        // gives the place in the viewport.
        float top = pages::page_gap + float(at.page) * (pages::page_gap + s * laid.page_height);
        float y = top + at.y * s - view.scroll_y;
        float step = 0;
        // The deeper the pointer is in the edge zone, the faster the scroll, up to
        // drag_scroll_step.
        if (y > view.viewport_height - drag_scroll_edge)
            step = std::min(y - (view.viewport_height - drag_scroll_edge), drag_scroll_step);
        else if (y < drag_scroll_edge)
            step = -std::min(drag_scroll_edge - y, drag_scroll_step);
        if (step != 0) {
            // Set here and not left to the Task, so the pages rendered next are those of the new
            // position.
            view.scroll_y = std::max(view.scroll_y + step, 0.0f);
            pages::render_visible_pages(view);
            scroll = pages::scroll_pages_task(view.scroll_y);
        }
        break;
    }
    case PagePointer::DoubleClick:
        // Recorded like a click, so a drag that follows can extend the selected word.
        record_press();
        editor::select_word_at_point(app.editor, laid, point.page, point.x, point.y);
        break;
    case PagePointer::TripleClick:
        record_press();
        editor::select_block_at_point(app.editor, laid, point.page, point.x, point.y);
        break;
    }

    // 4. A click that changed the script (none do today) lays the pages out again.
    if (app.editor.change_count() != count)
        pages::relayout_document(app);
    return Task::batch({std::move(closing), std::move(scroll)});
}

} // namespace darv::app::input
