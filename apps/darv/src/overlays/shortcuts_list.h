#pragma once

// The program's keyboard shortcuts in the four groups the shortcuts sheet shows, and the view
// of one group. Shortcuts are stored with the symbols ⌘ ⌥ ⇧ and shown with "Ctrl ", "Alt " and
// "Shift " in their place; several shortcuts of one action are two spaces apart, one key chip
// each.

#include <darv/ui/ui.h>

#include <span>
#include <string_view>

namespace darv::app::overlays {

struct ShortcutEntry {
    std::string_view keys;
    std::string_view english;
    std::string_view urdu;
};

struct ShortcutGroup {
    std::string_view english;
    std::string_view urdu;
    std::span<const ShortcutEntry> entries;
};

// Writing, Moving around, Script and View, in that order.
std::span<const ShortcutGroup> shortcut_groups();

// The group's caption over a divider, then one row per shortcut: its label, and its keys at the
// far end, mirrored in the Urdu interface. Row ids read "shortcut-<group>-<row>".
ui::Element shortcut_group_view(bool rtl, const ShortcutGroup& group);

// Rows are 30 px high, 36 px in the Urdu interface.
inline constexpr float shortcut_row_height = 30;
inline constexpr float shortcut_row_height_urdu = 36;

} // namespace darv::app::overlays
