#pragma once

// What the pages view draws from, computed on every view pass from the document, the selection
// and the find results: whether and where the caret is drawn, the selection and match
// rectangles, and the margin markers for scene notes, comments and alternates. Only blocks on
// the pages around the view get markers and match rectangles, so the cost follows the view.

#include "pages/pages_view.h"

#include <darv/editor/editor.h>
#include <darv/editor/find.h>

#include <cstddef>
#include <vector>

namespace darv::app::pages {

// The pages whose blocks get markers and match rectangles: one page before the view and two
// after, as [begin, end).
struct MarkedPages {
    std::size_t begin = 0;
    std::size_t end = 0;

    bool operator==(const MarkedPages&) const = default;
};
MarkedPages marked_pages(const PageViewState& view);
// A block counts when its first page, or the page after it, lies in the range.
bool is_block_marked(const PageViewState& view, const MarkedPages& pages, std::size_t block);

// Whether the caret is drawn at all: the window has the focus, no overlay is open, the find
// field is not in use, and the blink phase shows it (or a minute passed without activity).
struct CaretConditions {
    bool window_focused = true;
    bool overlay_open = false;
    bool find_in_use = false;
    bool blink_shown = true;
    bool idle_a_minute = false;

    bool allows_caret() const {
        return window_focused && !overlay_open && !find_in_use && (blink_shown || idle_a_minute);
    }
};

// The input of the pages view; the overlay and scroll messages are left for the caller.
// `matches` is empty while the find bar is closed.
PagesViewInput page_view_input(const PageViewState& view, const editor::Editor& editor,
                               const CaretConditions& caret,
                               const std::vector<editor::FindMatch>& matches, bool typewriter);

} // namespace darv::app::pages
