#pragma once

// The repeated pieces of the preferences sheet: a captioned group of rows, a 34 px row with its
// label at the start edge and its control at the end edge, the same with a button, and the
// on/off switch bound to one setting.

#include "kit/buttons.h"

#include <darv/ui/ui.h>

#include <any>
#include <functional>
#include <string_view>
#include <vector>

namespace darv::app {

ui::Element prefs_group(bool rtl, std::string_view caption, std::vector<ui::Element> rows);
ui::Element prefs_label_row(bool rtl, std::string_view label, ui::Element control);
ui::Element prefs_button_row(bool rtl, std::string_view label, ButtonSpec button);

// A switch showing `value`; flipping it sends the message made of the new value. A setting
// whose handler flips it itself ignores the value.
ui::Element toggle_switch(bool value, std::function<std::any(bool)> on_toggle);

} // namespace darv::app
