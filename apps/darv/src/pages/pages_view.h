#pragma once

// The pages view: the scrollable column "pages" holding every laid-out page as its image with a
// page overlay stacked above it. Everything the overlays draw is computed beforehand into one
// `PagesViewInput`; the view only arranges the pages. It never rasterises: a page without an
// image yet is an empty page of the right size, so the scroll extent never jumps.

#include "pages/page_overlay.h"
#include "pages/page_view_state.h"

#include <darv/layout/locate.h>
#include <darv/ui/scrollable.h>
#include <darv/ui/widget.h>

#include <any>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace darv::app::pages {

// A rectangle on a given page.
struct PageItemRect {
    std::uint64_t page = 0;
    PageRect rect;

    bool operator==(const PageItemRect&) const = default;
};

// A scene-note icon or comment bubble on a page (its centre) for a block.
struct MarginMarker {
    std::uint64_t page = 0;
    float x = 0;
    float y = 0;
    std::uint64_t block = 0;

    bool operator==(const MarginMarker&) const = default;
};

struct AlternatesMarker {
    std::uint64_t page = 0;
    OverlayAlternates marker;

    bool operator==(const AlternatesMarker&) const = default;
};

struct PagesViewInput {
    // Present when the caret is drawn.
    std::optional<layout::CaretRect> caret;
    std::vector<PageItemRect> selection;
    std::vector<PageItemRect> matches;
    std::vector<MarginMarker> notes;
    std::vector<MarginMarker> comments;
    std::vector<AlternatesMarker> alternates;
    // The page images and colours; read during the call only.
    const PageViewState* view = nullptr;
    // 32, or in typewriter mode half the view's height (at least 32).
    float bottom_padding = 32;
    float page_width = 816; // pixels
    float page_height = 1056;
    float scale = 96.0f / 72.0f;
    bool urdu_script = false;
    // The messages of the overlays and of the scroll reports.
    PageOverlayProgram::ToMessage overlay_message;
    std::function<std::any(const ui::Viewport&)> scroll_message;
};

inline constexpr const char* pages_id = "pages";

// The pages the column builds, [first, last): those near the view.
struct PageWindow {
    std::size_t first = 0;
    std::size_t last = 0;
};
PageWindow built_pages(const PagesViewInput& input, std::size_t count);

// The column for the available size; wrapped in a size-responsive element by `pages_view`.
ui::Element pages_column(const PagesViewInput& input, float available_width);
ui::Element pages_view(PagesViewInput input);

// The overlay of page `page` from the input's lists.
PageOverlay page_overlay_of(const PagesViewInput& input, std::uint64_t page);

} // namespace darv::app::pages
