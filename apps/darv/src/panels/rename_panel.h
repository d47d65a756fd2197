#pragma once

// The rename-character panel: the small form asking for a character's new name, beside the rail.

#include <darv/ui/ui.h>

#include <string>
#include <string_view>

namespace darv::app {
struct App;
}

namespace darv::app::panels {

// A placeholder as a field shows it: text that reads right to left gets three thin spaces
// before it, so it stands clear of the field's edge.
std::string field_placeholder(std::string_view text);

ui::Element rename_panel(const App& app);

} // namespace darv::app::panels
