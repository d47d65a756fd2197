#pragma once

// The window's view.

#include <darv/ui/widget.h>

namespace darv::app {

struct App;

ui::Element app_view(const App& app);

} // namespace darv::app
