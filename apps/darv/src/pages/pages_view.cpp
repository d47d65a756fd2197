/*
 * Builds the scrollable column of pages, turning the pages near the view into elements and letting
 * plain space stand in for the rest. The width is known only at layout, so `pages_view` gives the
 * input to a closure that runs `pages_column` with the size. That takes its window from
 * `built_pages` and stacks over each page's image a canvas fed by `page_overlay_of`, which filters
 * the input's shared lists down to one page.
 */
#include "pages/pages_view.h"

#include "kit/styles.h"
#include "pages/geometry.h"

#include <darv/ui/canvas.h>
#include <darv/ui/layout_widgets.h>

#include <algorithm>
#include <cmath>

namespace darv::app::pages {

namespace {

constexpr float side_room = 64; // 32 on each side of the page

ui::Scrollbar thin_scrollbar(ui::Alignment anchor) {
    ui::Scrollbar bar;
    bar.width = 6;
    bar.margin = 3;
    bar.scroller_width = 6;
    bar.anchor = anchor;
    return bar;
}

} // namespace

// Walks every list in full for each page built, so the cost is built pages times items. Positions
// are copied unscaled, and `scale` goes with them for the drawing.
PageOverlay page_overlay_of(const PagesViewInput& input, std::uint64_t page) {
    PageOverlay o;
    for (const PageItemRect& r : input.selection)
        if (r.page == page)
            o.selection.push_back(r.rect);
    for (const PageItemRect& r : input.matches)
        if (r.page == page)
            o.matches.push_back(r.rect);
    for (const MarginMarker& m : input.notes)
        if (m.page == page)
            o.notes.push_back({m.x, m.y, m.block});
    for (const MarginMarker& m : input.comments)
        if (m.page == page)
            o.comments.push_back({m.x, m.y, m.block});
    for (const AlternatesMarker& a : input.alternates)
        if (a.page == page)
            o.alternates.push_back(a.marker);
    if (input.caret && input.caret->page == page) {
        o.caret_here = true;
        o.caret_x = input.caret->x;
        o.caret_top = input.caret->top;
        o.caret_bottom = input.caret->bottom;
    }
    o.page = page;
    // Without page colours the overlay keeps its own default ink.
    if (input.view && input.view->page_colours) {
        const render::Rgb& ink = input.view->page_colours->text;
        o.ink = ui::Color::rgb8(ink.r, ink.g, ink.b);
    }
    o.scale = input.scale;
    return o;
}

PageWindow built_pages(const PagesViewInput& input, std::size_t count) {
    if (!input.view)
        return {0, count};
    const PageGeometry g = page_geometry(*input.view);
    // Written as a negation so that a NaN pitch also ends here, with every page built.
    if (!(g.pitch > 0))
        return {0, count};
    // A view's height above and two below, so that a scroll, or a taller window before its
    // size is reported, finds its pages built.
    const float height = std::max(input.view->viewport_height, 0.0f);
    // With a scroll of 2000 and a height of 800 this covers pixels 1200 to 3600.
    const PageRange near = pages_in_view(g, input.view->scroll_y - height, 3 * height);
    PageWindow window;
    window.first = std::min(near.first, count);
    // `near.last` is inclusive, hence the + 1. If the scroll lies past the end, say pages 5 to 7
    // of 3, both ends become 3: the window is empty, never reversed.
    window.last = std::max(window.first, std::min(count, near.last + 1));
    return window;
}

ui::Element pages_column(const PagesViewInput& input, float available_width) {
    float w = input.page_width;
    float h = input.page_height;
    ui::Column column;
    column.spacing(page_gap).padding(ui::Padding(page_gap, page_gap, input.bottom_padding,
                                                 page_gap));
    std::size_t count = input.view ? input.view->slots.size() : 0;
    const PageWindow built = built_pages(input, count);
    // The pages far from the view are not built: a space of their height keeps their room, so
    // the column's size and every built page's place are those of the whole column.
    auto room_of = [&](std::size_t pages) {
        // Counts the gaps inside the run only, as the column's spacing adds the one next to it: 3
        // pages of 1056 with gaps of 32 take 3232. `pages` must be at least 1, because the
        // unsigned `pages - 1` would wrap at 0; both callers check first.
        return ui::space(ui::Length::fixed(w),
                         ui::Length::fixed(float(pages) * h + float(pages - 1) * page_gap));
    };
    if (built.first > 0)
        column.push(room_of(built.first));
    for (std::size_t i = built.first; i < built.last; ++i) {
        const PageSlot& slot = input.view->slots[i];
        // Borrowed: the slot keeps the raster, and the next edit changes it in place.
        ui::Element image =
            slot.raster
                ? ui::Element(ui::page(ui::PagePrimitive{i, nullptr, slot.raster}, w, h))
                : ui::Element(ui::space(ui::Length::fixed(w), ui::Length::fixed(h)));
        ui::Element sheet = ui::container(std::move(image)).style(style_page);
        ui::Element overlay =
            ui::Canvas(std::make_shared<PageOverlayProgram>(page_overlay_of(input, i),
                                                            input.overlay_message))
                .width(ui::Length::fixed(w))
                .height(ui::Length::fixed(h));
        column.push(ui::stack(std::move(sheet), std::move(overlay)));
    }
    if (built.last < count)
        column.push(room_of(count - built.last));
    // NaN is tested first because `std::max` would return it. A view narrower than the page keeps
    // the full width and scrolls sideways: a page of 816 in a view of 600 gives 880.
    float width = std::isnan(available_width) ? w + side_room
                                              : std::max(available_width, w + side_room);
    ui::Element centred = ui::container(std::move(column))
                              .width(ui::Length::fixed(width))
                              .align_x(ui::Alignment::Center);
    ui::Alignment anchor = input.urdu_script ? ui::Alignment::End : ui::Alignment::Start;
    ui::Scrollable scroll = ui::scrollable(std::move(centred))
                                .id(pages_id)
                                .direction(ui::ScrollDirection::Both)
                                .vertical_scrollbar(thin_scrollbar(ui::Alignment::Start))
                                .horizontal_scrollbar(thin_scrollbar(anchor))
                                .style(style_scrollable);
    // An empty function is not attached, so a caller that leaves the message out gets no scroll
    // reports.
    if (input.scroll_message)
        scroll.on_scroll(input.scroll_message);
    return scroll;
}

// The closure owns the input but only points to the view state, which must still be alive whenever
// a size arrives and `pages_column` reads it.
ui::Element pages_view(PagesViewInput input) {
    return ui::responsive(
        [input = std::move(input)](ui::Size size) { return pages_column(input, size.width); });
}

} // namespace darv::app::pages
