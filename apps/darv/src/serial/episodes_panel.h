#pragma once

// The floating list of a serial's episodes, with "New episode" under it, above a backdrop that
// closes it when pressed outside. Shown while the episodes sheet is open.

#include "app/state.h"

#include <darv/ui/ui.h>

namespace darv::app::serial {

// The list's height limit: the viewport less 200 px, never below 160 px.
float episodes_list_max_height(float viewport_height);

ui::Element episodes_panel(const App& app);

} // namespace darv::app::serial
