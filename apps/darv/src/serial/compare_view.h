#pragma once

// The compare view: over the pages while a comparison with a version is open. It names the
// version and its age, counts what was rewritten, added and cut, offers to mark the changes, to
// restore the version or to go back, and lists the changes scene by scene.

#include "app/state.h"

#include <darv/ui/ui.h>

namespace darv::app::serial {

// The line under the title: since the version (its label) and how long ago it was saved.
std::string compare_since_text(UiLanguage language, std::string_view version_label,
                               std::string_view age);

ui::Element compare_view(const App& app);

} // namespace darv::app::serial
