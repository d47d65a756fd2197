#pragma once

// The pointer on the pages and the small input steps beside it: a click places the caret (Shift
// extends), a double click selects a word, a triple click the block, and a drag extends the
// selection across page edges, scrolling the view when the pointer nears its top or bottom. A
// press becomes a drag only after the pointer moved more than 4 pixels or onto another page.

#include "app/task.h"
#include "input/messages.h"

#include <darv/ui/event.h>
#include <darv/ui/task.h>

#include <filesystem>
#include <string_view>

namespace darv::app {
struct App;
struct AreaContent;
} // namespace darv::app

namespace darv::app::input {

enum class PagePointer : std::uint8_t { Click, Drag, DoubleClick, TripleClick };

inline constexpr float drag_threshold = 4;    // pixels
inline constexpr float drag_scroll_edge = 36; // pixels from the view's top or bottom
inline constexpr float drag_scroll_step = 60; // most pixels per pointer event

Task on_page_pointer(App& app, PagePointer kind, PagePoint point);

// The page under a dragged pointer and the point on it, letting the point run past the edges of
// the page where the drag began onto its neighbours (never past the first or last page).
PagePoint page_under_drag(PagePoint point, float pixels_per_point, float page_height,
                          std::size_t page_count);

// The caret's blink phase after a tick: a shown caret stays while the last activity is less than
// 0.53 seconds old; a hidden one shows again.
bool caret_shown_after_blink(bool shown, ui::Instant last_activity, ui::Instant now);

// Types a text into a side editor's area at its cursor, over its selection.
void type_into_area(AreaContent& area, std::string_view text);

// Writes a tour picture as "<name>.png" into the folder; failures print one line on the
// standard error stream.
void save_qa_screenshot(const std::filesystem::path& folder, std::string_view name,
                        const ui::Screenshot& shot);

} // namespace darv::app::input
