/*
 * Turns a key into its name by using the enum value as an index, so the table must keep the order
 * of NamedKey; a value of 33 or more gives "Unidentified" instead of reading past the end.
 */
#include "darv/ui/event.h"

#include <array>

namespace darv::ui {

std::string_view named_key_name(NamedKey key) {
    static constexpr std::array<std::string_view, 33> names = {
        "Enter",  "Tab",   "Space",   "ArrowUp",  "ArrowDown",   "ArrowLeft", "ArrowRight",
        "Home",   "End",   "PageUp",  "PageDown", "Backspace",   "Delete",    "Escape",
        "Insert", "Shift", "Control", "Alt",      "Super",       "CapsLock",  "F1",
        "F2",     "F3",    "F4",      "F5",       "F6",          "F7",        "F8",
        "F9",     "F10",   "F11",     "F12",      "Unidentified"};
    auto i = static_cast<std::size_t>(key);
    return i < names.size() ? names[i] : "Unidentified";
}

} // namespace darv::ui
