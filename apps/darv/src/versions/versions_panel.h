#pragma once

// The versions panel: the open episode's versions newest first, grouped by day, with Compare,
// Restore, Rename and Delete on each row (Compare alone for a read-only file), the "Save
// version" button and the rename field; for a document without a ".darv" file of its own, the
// explanation and "Save as .darv…". The element fills the window: a backdrop that closes the
// panel, with the card at the reading end side.

#include <darv/ui/ui.h>

namespace darv::app {
struct App;
}

namespace darv::app::versions {

ui::Element versions_panel(const App& app);

} // namespace darv::app::versions
