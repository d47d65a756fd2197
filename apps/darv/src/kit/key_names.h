#pragma once

// Key names as the writer's keyboard labels them. Shortcuts are written compactly where they are
// declared ("⌘⌥S", "⇧B", "⌥⌘←  ⌥⌘→"); what the interface shows is the keys a Ctrl keyboard has,
// in the words of the shortcuts sheet and in one order: "Ctrl", "Alt", "Shift", then the key
// ("Ctrl Alt S"). Several shortcuts of one action stay two spaces apart.

#include <string>
#include <string_view>

namespace darv::app {

// "⌘" reads "Ctrl", "⌥" "Alt", "⇧" "Shift", "⇥" "Tab" and "↩" "Enter"; other keys stay as
// written, letters upper case.
std::string key_label(std::string_view shortcut);

// The same for a key named inside a sentence: isolated left to right, so that an Urdu sentence
// around it cannot turn "Ctrl Z" into "Z Ctrl".
std::string key_in_text(std::string_view shortcut);

// Actions whose first keys desktops take (Ctrl+Alt and an arrow switches workspaces on GNOME,
// Xfce, Cinnamon and openbox; Ctrl+Alt+L locks the screen on KDE, Xfce, Cinnamon and MATE) have a
// second key that those desktops and Windows leave to the program. Written as tooltips and the
// command bar take them, Ctrl implied before the first key only.
inline constexpr std::string_view move_scene_up_keys = "⌥↑  ⌥↑";
inline constexpr std::string_view move_scene_down_keys = "⌥↓  ⌥↓";
inline constexpr std::string_view keep_alternate_keys = "⌥L  ⌘⇧L";

} // namespace darv::app
