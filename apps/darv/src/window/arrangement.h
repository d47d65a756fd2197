#pragma once

// The main window: the page column (toolbar over the main area), the scene rail beside it when
// shown, and every open panel, sheet and bar stacked above in one fixed order.

#include <darv/ui/ui.h>

namespace darv::app {
struct App;
}

namespace darv::app::window {

// The rail is 288 px wide with a 1-px divider; the page column leaves this much room for it.
inline constexpr float rail_width = 288;
inline constexpr float rail_room = 289;

// The rail preference is on and focus mode is off.
bool rail_shown(const App& app);

// The whole window. Sets the program's palette from the appearance preference first.
ui::Element window_view(const App& app);

// The pieces, for tests and benchmarks.
ui::Element main_area(const App& app);
ui::Element page_column(const App& app);
ui::Element scene_rail(const App& app);

} // namespace darv::app::window
