/*
 * Converts between zoom, pixels of the column and page indices, with no state of its own. A
 * requested zoom is first bounded by the viewport, then turned into a geometry from which places
 * and page ranges are computed. A change of zoom goes through `column_place` in the old geometry
 * and `column_y` in the new one. Guards are written as `!(x > 0)` so that a value that is not a
 * number takes the early exit too.
 */
#include "pages/geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace darv::app::pages {

float fit_width_zoom(float viewport_width, float page_width) {
    float page_pixels = page_width * pixels_per_point_at_zoom_1;
    float room = viewport_width - fit_width_margin;
    if (!(page_pixels > 0) || !(room > 0))
        return std::numeric_limits<float>::infinity();
    // Rounded down so the page never outgrows the room: a 612-point page is 816 pixels wide, and a
    // 1000-pixel viewport leaves 904, giving 1.10 rather than 1.107.
    return std::floor(room / page_pixels * 100.0f) / 100.0f;
}

float effective_zoom(float zoom, float viewport_width, float page_width) {
    float fit = fit_width_zoom(viewport_width, page_width);
    // Without a fit, a zoom that is not a number would give an infinite page: the default
    // zoom stands in.
    float e = std::isnan(zoom) ? (std::isinf(fit) ? 1.0f : fit) : std::min(zoom, fit);
    // The minimum wins over the fit, so in a 400-pixel viewport a 612-point page fits at 0.37 but
    // is shown at 0.5.
    return std::max(e, min_zoom);
}

PageGeometry page_geometry(float zoom, float viewport_width, float page_width, float page_height) {
    return geometry_at_zoom(effective_zoom(zoom, viewport_width, page_width), page_width,
                            page_height);
}

PageGeometry geometry_at_zoom(float effective, float page_width, float page_height) {
    PageGeometry g;
    g.zoom = effective;
    g.pixels_per_point = g.zoom * pixels_per_point_at_zoom_1;
    g.pitch = g.pixels_per_point * page_height + page_gap;
    g.render_scale = g.pixels_per_point * render_density;
    g.page_width = page_width;
    g.page_height = page_height;
    return g;
}

// At zoom 1 a 792-point page has a pitch of 1088, so y 1100 is page 0, 792 points down and 12
// pixels into the gap. At zoom 2 `column_y` puts that place at 2156, not 2200.
ColumnPlace column_place(const PageGeometry& g, float y) {
    ColumnPlace place;
    if (!(g.pitch > 0) || !(g.pixels_per_point > 0) || !(y > g.page_top(0))) {
        // Above the first page the distance is negative: y 10 gives -22.
        place.pixels_past = std::isfinite(y) ? y - g.page_top(0) : 0;
        return place;
    }
    float index = std::floor((y - page_gap) / g.pitch);
    // Converting a float beyond the integer's range is undefined, so the index saturates first.
    place.page = index < float(std::numeric_limits<std::uint32_t>::max())
                     ? std::size_t(index)
                     : std::numeric_limits<std::uint32_t>::max();
    float into = y - g.page_top(place.page);
    float height = g.page_pixel_height();
    place.points = std::min(into, height) / g.pixels_per_point;
    place.pixels_past = std::max(into - height, 0.0f);
    return place;
}

float column_y(const PageGeometry& g, const ColumnPlace& place) {
    float y = g.page_top(place.page) + place.points * g.pixels_per_point;
    if (place.pixels_past < 0)
        return std::max(y + place.pixels_past, 0.0f);
    return y + place.pixels_past;
}

PageGeometry page_geometry(const PageViewState& view) {
    return page_geometry(view.zoom, view.viewport_width, view.paginated.page_width,
                         view.paginated.page_height);
}

namespace {

// A non-negative page index from a float, saturating; not-a-number gives 0.
std::size_t page_index(float v) {
    if (!(v > 0))
        return 0;
    if (v >= float(std::numeric_limits<std::uint32_t>::max()))
        return std::numeric_limits<std::uint32_t>::max();
    return std::size_t(v);
}

} // namespace

PageRange rendered_pages(const PageGeometry& g, float scroll_y, float viewport_height) {
    if (!(g.pitch > 0))
        return {};
    PageRange range;
    range.first = page_index(std::floor((scroll_y - page_gap) / g.pitch));
    // With pitch 1088, scroll 0 and a view 900 high, pages 0 to 2 are drawn while `pages_in_view`
    // gives page 0 alone.
    range.last = page_index(std::ceil((scroll_y + viewport_height - page_gap) / g.pitch)) + 1;
    return range;
}

PageRange pages_in_view(const PageGeometry& g, float scroll_y, float viewport_height) {
    if (!(g.pitch > 0))
        return {};
    PageRange range;
    range.first = page_index(std::floor((scroll_y - page_gap) / g.pitch));
    // Page k's top lies at 32 + k × pitch: it shows while that is above the bottom edge.
    const std::size_t below =
        page_index(std::ceil((scroll_y + viewport_height - page_gap) / g.pitch));
    // The test for 0 keeps the unsigned subtraction from wrapping, and the maximum keeps the range
    // from ending before it starts.
    range.last = std::max(range.first, below > 0 ? below - 1 : 0);
    return range;
}

core::RowBand band_rows(std::uint32_t height, std::size_t band) {
    // Clearing the low bit makes the band even: 2200 rows give seven bands of 274 and a last one
    // of 282. Below 16 rows the first seven are empty.
    std::uint32_t each = (height / 8) & ~1u;
    std::uint32_t top = std::uint32_t(band) * each;
    std::uint32_t bottom = band + 1 >= bands_per_page ? height : top + each;
    return {top, bottom};
}

} // namespace darv::app::pages
