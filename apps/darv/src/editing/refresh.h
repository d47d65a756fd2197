#pragma once

// The step every edit ends with. A caller notes the editor's change count and selection before an
// editing call; `refresh_after_edit` then brings the window up to date: when the script changed,
// the comparison view closes, the pages are laid out again (only changed bands are redrawn), the
// completion list is rebuilt for the caret and the find matches follow; when only the caret
// moved, the completion list closes; either way the caret is scrolled into view when it moved.

#include "app/task.h"

#include <darv/editor/selection.h>

#include <cstdint>

namespace darv::app {
struct App;
}

namespace darv::app::editing {

Task refresh_after_edit(App& app, std::uint64_t count_before, editor::Selection before);

// Moves the highlighted suggestion by `step`, wrapping at both ends.
void cycle_completion(App& app, std::int32_t step);
// Replaces the typed text by suggestion `index`; the list is gone afterwards in every case.
Task accept_completion(App& app, std::uint64_t index);

// The find bar's matches after an edit, keeping the current match in range; nothing moves.
void recompute_find_matches(App& app);

} // namespace darv::app::editing
