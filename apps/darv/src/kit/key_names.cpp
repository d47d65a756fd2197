/*
 * Rewrites compactly declared shortcuts into the labels shown to the user. key_label cuts its
 * input at each two-space gap, one_shortcut reduces a piece to three modifier flags plus a key and
 * writes them back in fixed order, and key_in_text wraps the finished label for use in running
 * text.
 */
#include "kit/key_names.h"

#include <vector>

namespace darv::app {

namespace {

// One shortcut without the two-space separators: modifiers in any order, then the key.
std::string one_shortcut(std::string_view s) {
    bool ctrl = false;
    bool alt = false;
    bool shift = false;
    std::string key;
    constexpr std::string_view command = "⌘", option = "⌥", shift_sign = "⇧";
    // Signs and spelled-out words are both accepted, so an existing label such as "Ctrl Z" comes
    // back unchanged. The first text that is no modifier ends the loop and becomes the key whole;
    // "⇧⌘b" gives "Ctrl Shift B".
    while (!s.empty()) {
        if (s.starts_with(command)) {
            ctrl = true;
            s.remove_prefix(command.size());
        } else if (s.starts_with(option)) {
            alt = true;
            s.remove_prefix(option.size());
        } else if (s.starts_with(shift_sign)) {
            shift = true;
            s.remove_prefix(shift_sign.size());
        } else if (s.starts_with("Ctrl ")) {
            ctrl = true;
            s.remove_prefix(5);
        } else if (s.starts_with("Alt ")) {
            alt = true;
            s.remove_prefix(4);
        } else if (s.starts_with("Shift ")) {
            shift = true;
            s.remove_prefix(6);
        } else {
            key = std::string(s);
            break;
        }
    }
    if (key == "⇥")
        key = "Tab";
    else if (key == "↩")
        key = "Enter";
    else if (key.size() == 1 && key[0] >= 'a' && key[0] <= 'z')
        key[0] = char(key[0] - 'a' + 'A');
    std::string out;
    if (ctrl)
        out += "Ctrl ";
    if (alt)
        out += "Alt ";
    if (shift)
        out += "Shift ";
    return out + key;
}

} // namespace

std::string key_label(std::string_view shortcut) {
    std::string out;
    while (true) {
        const std::size_t gap = shortcut.find("  ");
        // Without a further gap, find returns npos and substr takes all the rest, so the last or
        // only shortcut is still converted before the loop ends.
        out += one_shortcut(shortcut.substr(0, gap));
        if (gap == std::string_view::npos)
            break;
        out += "  ";
        shortcut.remove_prefix(gap + 2);
    }
    return out;
}

std::string key_in_text(std::string_view shortcut) {
    return "\u2066" + key_label(shortcut) + "\u2069";
}

} // namespace darv::app
