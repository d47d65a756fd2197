#pragma once

// The keyboard shortcuts sheet: the four groups of shortcuts in two columns under the sheet's
// header, and a footer pointing to the command bar for everything else. Shown while the
// shortcuts flag of the App is set.

#include <darv/ui/ui.h>

#include <string_view>

namespace darv::app {
struct App;
}

namespace darv::app::overlays {

inline constexpr std::string_view shortcuts_sheet_id = "shortcuts-sheet";
inline constexpr std::string_view shortcuts_scroll_id = "shortcuts-groups";
inline constexpr std::string_view shortcuts_footer_id = "shortcuts-footer";
inline constexpr float shortcuts_sheet_width = 780;

ui::Element shortcuts_sheet(const App& app);

} // namespace darv::app::overlays
