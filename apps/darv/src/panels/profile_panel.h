#pragma once

// The character profile panel: the profile's text under the character's name, and below it
// every line the character speaks, each with its scene's label; a line is pressed to go to it.

#include <darv/ui/ui.h>

namespace darv::app {
struct App;
}

namespace darv::app::panels {

ui::Element profile_panel(const App& app);

} // namespace darv::app::panels
