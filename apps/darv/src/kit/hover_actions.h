#pragma once

// A pill of action buttons laid over the end of a list row, drawn only while the pointer is
// over the row. The row stays whole and pressable beneath; the pill never makes it larger.

#include <darv/ui/ui.h>

#include <vector>

namespace darv::app {

// Actions in logical order; with `rtl` the pill sits at the left end, first action rightmost.
ui::Element hover_actions(bool rtl, ui::Element base, std::vector<ui::Element> actions);

} // namespace darv::app
