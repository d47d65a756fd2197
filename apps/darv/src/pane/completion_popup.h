#pragma once

// The completion list under the caret: one row per suggestion, the highlighted one lifted and
// showing the Tab key that accepts it. Pressing a row accepts that suggestion.

#include "editing/completion.h"

#include <darv/ui/ui.h>

#include <vector>

namespace darv::app::pane {

inline constexpr const char* completion_list_id = "completion-list";

// The rows, top to bottom.
std::vector<ui::Element> completion_rows(const editing::CompletionEnvironment& env);
// The list placed for a pages area `available_width` wide, in a layer filling the area.
ui::Element completion_popup(const editing::CompletionEnvironment& env, float available_width,
                             float available_height = ui::unbounded);
// The popup in a size-responsive layer, placed again whenever the area's width changes.
ui::Element completion_layer(editing::CompletionEnvironment env);

} // namespace darv::app::pane
