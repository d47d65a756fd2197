#pragma once

// The frame of the modal sheets (new-script chooser, keyboard shortcuts, command bar): a dimmed
// backdrop that closes the sheets when pressed, and the sheet centred at a fixed distance from
// the top of the window, never taller than a given height.

#include <darv/ui/ui.h>

#include <any>

namespace darv::app {

// Covers the whole window; a press outside the sheet sends `on_close`, a press inside it never
// reaches the backdrop. The sheet clips its content at the maximum height.
ui::Element modal_sheet(ui::Element content, float top_offset, float max_height, std::any on_close);
// The same frame under the name the window's arrangement uses.
ui::Element modal_sheet_area(ui::Element content, float top_offset, float max_height,
                             std::any on_close);

// The maximum height of the chooser and the shortcuts sheet for a window height.
float modal_sheet_max_height(float viewport_height);

} // namespace darv::app
