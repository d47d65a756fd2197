#pragma once

// The preferences sheet, titled "Settings": the settings of the open script (page, scenes,
// revisions), the program's preferences (look, writing, keyboard) and About, as three tabs.
// Every control sends a message; the sheet keeps no state of its own.

#include <darv/ui/ui.h>

#include <string_view>

namespace darv::app {
struct App;
}

namespace darv::app::overlays {

inline constexpr std::string_view preferences_sheet_id = "preferences-sheet";
// The groups, by their caption's slot: "prefs-group-page", "-scenes", "-revisions", "-look",
// "-writing", "-keyboard"; and the rows within them.
inline constexpr std::string_view prefs_revision_row_id = "prefs-revision-row";

// The sheet placed at the end edge of the window.
ui::Element preferences_sheet(const App& app);
// The same, under the name the window's arrangement uses.
ui::Element preferences_view(const App& app);

} // namespace darv::app::overlays
