#pragma once

// The geometry of the "pages" column: the effective zoom, pixels per point, where each page lies
// and which pages are drawn. Every length is in pixels of the column unless it says points.
// The column has 32 pixels above the first page and between pages; page images are rendered at
// twice their shown size.

#include "pages/page_view_state.h"

#include <cstddef>
#include <cstdint>

namespace darv::app::pages {

inline constexpr float pixels_per_point_at_zoom_1 = 96.0f / 72.0f; // 1.3333334
inline constexpr float page_gap = 32;                               // above and between pages
inline constexpr float fit_width_margin = 96;                       // 64 + 32 beside the page
inline constexpr float render_density = 2;
inline constexpr float min_zoom = 0.5f;
inline constexpr float max_zoom = 3.0f;
// Pages on either side of the drawn range whose images are kept; farther ones are released
// and drawn whole again when they come back.
inline constexpr std::size_t kept_pages_around = 3;

// The largest zoom at which a page fits the viewport's width, in hundredths; +infinity when
// either the page or the room beside it has no width.
float fit_width_zoom(float viewport_width, float page_width);
// min(zoom, fit) and at least 0.5; a zoom that is not a number gives the fit-width zoom, or 1
// when nothing bounds the width.
float effective_zoom(float zoom, float viewport_width, float page_width);

// The column's geometry at one effective zoom.
struct PageGeometry {
    float zoom = 1;             // effective
    float pixels_per_point = 1; // zoom × 96 / 72
    float pitch = 0;            // page height in pixels + 32
    float render_scale = 2;     // pixels per point of the page images
    float page_width = 612;     // points
    float page_height = 792;

    // The top edge of page `index` in the column.
    float page_top(std::uint64_t index) const { return page_gap + float(index) * pitch; }
    // The page's size in the column, in pixels.
    float page_pixel_width() const { return page_width * pixels_per_point; }
    float page_pixel_height() const { return page_height * pixels_per_point; }
};

PageGeometry page_geometry(float zoom, float viewport_width, float page_width, float page_height);
PageGeometry page_geometry(const PageViewState& view);
// The geometry at an effective zoom already found (no fit-width bound applied).
PageGeometry geometry_at_zoom(float effective, float page_width, float page_height);

// A point of the column that a change of zoom keeps: the page, the point on it, and the pixels
// beyond the page's bottom edge (or, above the first page, before its top). The gaps between
// pages keep their size at every zoom, so a place is not its pixel offset scaled by the zoom.
struct ColumnPlace {
    std::size_t page = 0;
    float points = 0;      // from the page's top, within [0, page height]
    float pixels_past = 0; // in the gap: below the page, or negative above the first page

    bool operator==(const ColumnPlace&) const = default;
};
ColumnPlace column_place(const PageGeometry& geometry, float y);
float column_y(const PageGeometry& geometry, const ColumnPlace& place);

// Pages [first, last] (both inclusive) are drawn for a scroll offset and view height; `last`
// is one past the page at the bottom of the view. Not clamped to the number of pages.
struct PageRange {
    std::size_t first = 0;
    std::size_t last = 0;

    bool operator==(const PageRange&) const = default;
};
PageRange rendered_pages(const PageGeometry& geometry, float scroll_y, float viewport_height);
// The pages that show some part of themselves in the view: from the first drawn page to the
// last whose top lies above the view's bottom edge. Not clamped to the number of pages.
PageRange pages_in_view(const PageGeometry& geometry, float scroll_y, float viewport_height);

// Rows of band `band` (0 to 7) of a page image `height` rows high: seven bands of an even
// number of rows and the remainder in the last.
core::RowBand band_rows(std::uint32_t height, std::size_t band);

} // namespace darv::app::pages
