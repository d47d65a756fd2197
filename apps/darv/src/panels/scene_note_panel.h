#pragma once

// The scene-note panel: the note of the scene heading the editor is open on, under the heading
// as written. Nothing is shown when the editor names no block of the script.

#include <darv/ui/ui.h>

namespace darv::app {
struct App;
}

namespace darv::app::panels {

ui::Element scene_note_panel(const App& app);

} // namespace darv::app::panels
