#pragma once

// The page view's part of the application state: the geometry of the "pages" column, the
// current pagination with the renderer that draws it, one image slot per laid-out page with its
// dirty bands, where the scene headings lie, and the pointer press on a page. Which bands changed
// at a re-layout is found by comparing the previous pagination with the new one.
//
// Invariants: `slots` has one entry per page of `paginated` after every layout;
// `raster_version` only grows; a slot keeps its raster only while its page lies near the
// visible pages (`kept_pages_around`), so a long script never holds every page image at once.

#include <darv/editor/selection.h>
#include <darv/layout/pagination.h>
#include <darv/render/colours.h>
#include <darv/render/page_renderer.h>

#include <darv/core/page_raster.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace darv::app::pages {

inline constexpr std::size_t bands_per_page = 8;

// One page's image and which of its eight bands must be drawn again (band 0 at the top).
struct PageSlot {
    std::array<bool, bands_per_page> dirty{};
    // Shared with the frames that show it; written in place only when no frame holds it.
    std::shared_ptr<core::PageRaster> raster;

    bool operator==(const PageSlot&) const = default;
};

enum class PressPhase : std::uint8_t { Pressed = 0, Dragging = 1, None = 2 };

// The left-button press on a page: the page and the point pressed, in page points.
struct PagePress {
    std::uint64_t page = 0;
    float x = 0;
    float y = 0;
    PressPhase phase = PressPhase::None;

    bool operator==(const PagePress&) const = default;
};

struct PageViewState {
    // Preference: page zoom, 0.5 to 3.0.
    float zoom = 1.0f;
    // The "pages" column's scroll offset and visible size, in pixels.
    float scroll_y = 0;
    float viewport_height = 800;
    float viewport_width = 1000;

    layout::PaginatedScript paginated;
    // The editor (its serial) and its change count `paginated` was made at: what the editor
    // replaced since then is all the next pagination lays out again.
    std::uint64_t paginated_editor = 0;
    std::uint64_t paginated_change = 0;
    render::PageRenderer page_renderer;
    std::vector<PageSlot> slots;
    // Vertical pixel position of each scene heading in the column, in block order, with the
    // heading's block and the page pitch and scale they were measured at.
    std::vector<float> scene_positions;
    std::vector<std::size_t> scene_blocks;
    float scene_pitch = 0;
    float scene_scale = 0;
    std::uint64_t raster_version = 0;
    // How many pages below those in view are drawn ahead of a scroll: all that `rendered_pages`
    // names when none. A start draws only the pages in view (0) for its first frame and then
    // one more after each frame, so the window shows before pages nobody sees yet are drawn.
    std::optional<std::size_t> ahead_limit;
    // The dark or sepia page colours last applied; none for the plain white page.
    std::optional<render::PageColours> page_colours;

    // The caret kept when a scroll took it out of view.
    std::optional<editor::TextPos> caret_before_scroll;
    PagePress press;
};

} // namespace darv::app::pages
