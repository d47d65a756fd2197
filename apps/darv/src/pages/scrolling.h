#pragma once

// Moving the view of the "pages" column: keeping the caret visible while the writer types (a
// centred caret line in typewriter mode), centring the caret line, going to a printed page, and
// PageUp and PageDown. Each one either changes the scroll offset, renders the pages that are now
// near the view and returns the offset for the "pages" scroll task, or changes nothing and
// returns none.

#include "pages/page_view_state.h"

#include <darv/editor/editor.h>
#include <darv/editor/motion.h>

#include <cstdint>
#include <optional>

namespace darv::app::pages {

// Outside typewriter mode the caret keeps 64 pixels from either edge of the view; crossing that
// margin moves the view so that 128 pixels lie between the caret and the edge. In typewriter
// mode the caret line is centred, with a pixel of tolerance.
inline constexpr float caret_margin = 64;
inline constexpr float caret_scroll_room = 128;

std::optional<float> scroll_caret_into_view(PageViewState& view, const editor::Editor& editor,
                                            bool typewriter);

// Centres the caret line in the view, without tolerance.
std::optional<float> centre_caret_line(PageViewState& view, const editor::Editor& editor);

// To the first numbered page whose number is `number`, with the caret at its first line's start;
// the page's top edge comes 32 pixels below the view's top. None when no page has that number.
std::optional<float> go_to_page(PageViewState& view, editor::Editor& editor, std::int32_t number);

// PageUp and PageDown: the caret moves a screenful (at least a quarter page) up or down at the
// same x, to the document's edge when it cannot move, and the view scrolls by the same step.
// None, changing nothing, when the caret is not laid out. The caller closes the completion list
// and brings the caret into view afterwards.
std::optional<float> page_caret(PageViewState& view, editor::Editor& editor,
                                editor::VerticalDirection direction, editor::SelectMode mode);

// Where the caret lies relative to the view: above it, below it, or visible (also when it is
// not laid out).
enum class CaretVisibility : std::uint8_t { Above = 0, Below = 1, Visible = 2 };
CaretVisibility caret_visibility(const PageViewState& view, const editor::Editor& editor);

} // namespace darv::app::pages
