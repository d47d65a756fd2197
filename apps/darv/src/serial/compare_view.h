#pragma once

// The compare view: over the pages while a comparison with a version is open. It names the
// version and its age, counts what was rewritten, added and cut, offers to mark the changes, to
// restore the version or to go back, and lists the changes scene by scene.

#include "app/state.h"

#include <darv/ui/ui.h>

namespace darv::app::serial {

ui::Element compare_view(const App& app);

} // namespace darv::app::serial
