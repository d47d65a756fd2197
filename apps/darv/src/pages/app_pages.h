#pragma once

// The page view's operations on the whole App: keeping the page images current after an edit,
// the scroll tasks of the "pages" column, going to a paragraph, a page or a character's next
// cue, leaving the report and the comparison view, and the pages screen with its overlays.

#include "app/task.h"

#include <darv/editor/motion.h>
#include <darv/editor/selection.h>
#include <darv/layout/pagination.h>
#include <darv/ui/scrollable.h>
#include <darv/ui/widget.h>

#include <cstdint>
#include <optional>
#include <string_view>

namespace darv::app {
struct App;
}

namespace darv::app::pages {

// The task that scrolls "pages" to x 0, y `y` (at least 0).
Task scroll_pages_task(float y);
// The scroll task for an offset an operation returned, or none.
Task scroll_pages_task(std::optional<float> y);

void render_visible_pages(App& app);
void relayout_document(App& app);
void repaginate(App& app);
// Shows pages laid out elsewhere for the editor's script as it is now, and redraws them all.
void adopt_pagination(App& app, layout::PaginatedScript pages);
void invalidate_page_rasters(App& app);

Task scroll_caret_into_view(App& app);
Task centre_caret_line(App& app);
Task go_to_paragraph(App& app, std::uint64_t block);
Task go_to_page(App& app, std::int32_t number);
Task step_to_character_cue(App& app, std::string_view name);
Task close_compare_view(App& app);
Task leave_report(App& app);
// PageUp and PageDown with their two scroll tasks; the completion list closes.
Task page_caret(App& app, editor::VerticalDirection direction, editor::SelectMode mode);

// The scroll report of "pages": stores the view's size and offset and renders what came into
// view; when a new width changed the fit-width zoom, the task scrolls "pages" to the scaled
// offset.
Task on_pages_scrolled(App& app, const ui::Viewport& viewport);
// The zoom preference, with the scroll kept in proportion.
Task set_zoom(App& app, float zoom);

// Whether any overlay that hides the caret is open.
bool caret_hiding_overlay_open(const App& app);
// The pages view of the App: images, caret, selection, matches and markers.
ui::Element pages_screen(const App& app);

} // namespace darv::app::pages
