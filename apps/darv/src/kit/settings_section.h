#pragma once

// The framed card the floating panels and sheets are made of: an optional header (icon, title,
// trailing control), the caller's rows, an optional footer below a divider, in the popover style
// at a fixed width. The header is mirrored for the Urdu interface; rows come as built.

#include <darv/ui/ui.h>

#include <optional>
#include <string>
#include <vector>

namespace darv::app {

struct SettingsSection {
    std::vector<ui::Element> rows;
    std::optional<std::string> title;
    std::optional<ui::SvgHandle> icon;
    std::optional<ui::Element> trailing;
    std::optional<ui::Element> footer;
    float width = 420;
    float padding = 18;
    float spacing = 16;
    bool right_to_left = false;
    bool fill_height = false;
};

// A header is built only when there is a title or a trailing control.
ui::Element settings_section(SettingsSection section);

} // namespace darv::app
