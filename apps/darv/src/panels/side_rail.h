#pragma once

// The side rail below its header: the episode navigation while a serial is open, the tab strip
// (Scenes, Characters, Places), the chosen tab's list or its empty state, a rule, and the status
// footer that opens the report. It reads the App and changes nothing; every action is a message.

#include <darv/ui/ui.h>

#include <cstdint>

namespace darv::app {
struct App;
}

namespace darv::app::panels {

ui::Element side_rail(const App& app);
ui::Element side_rail(const App& app, ui::Instant now, std::int64_t today);

} // namespace darv::app::panels
