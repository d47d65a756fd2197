#pragma once

// Scene notes and character profiles: the private texts beside the script that never print.
// A scene note lives on its heading block and changes through undoable typing edits; a profile
// lives in the script's list of profiles and changes the document without an undo step. Each
// has its own text area, whose every editing action reaches the script at once.

#include "app/task.h"
#include "panels/messages.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace darv::app {
struct App;
}

namespace darv::app::panels {

// The last scene heading at or before the caret's block, if any.
std::optional<std::uint64_t> current_scene_index(const App& app);
std::optional<std::uint64_t> scene_index_or_current(const App& app,
                                                    std::optional<std::uint64_t> block);

// Opens the note of a scene-heading block; any other block does nothing.
Task open_scene_note(App& app, std::uint64_t block);
// From the report's scene-notes table: back to the pages, the caret at the scene, its note open.
Task open_scene_note_at(App& app, std::uint64_t block);
Task scene_note_action(App& app, const AreaAction& action);

// The note a character's profile holds, found by the character key of the name in Unicode
// upper case, the same rule that stores it; empty when there is none.
std::string profile_note(const App& app, std::string_view name);
Task open_character_profile(App& app, const std::string& name);
Task profile_note_action(App& app, const AreaAction& action);

} // namespace darv::app::panels
