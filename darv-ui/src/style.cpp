/*
 * Derives the default looks of buttons, togglers and scrollables from a theme and the widget's
 * status, and writes colors as hex text. The style functions keep no state: each call builds a
 * fresh style, and fields left unset keep their type's defaults.
 */
#include "darv/ui/style.h"

#include <cmath>
#include <cstdio>

namespace darv::ui {

// Channels outside 0 to 1 are clamped before scaling, so each fits two digits: 0.5 becomes 127.5,
// rounds to 128 and prints as 80.
std::string Color::to_hex() const {
    auto byte = [](float v) { return int(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    char buf[10];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x%02x", byte(r), byte(g), byte(b), byte(a));
    return buf;
}

ButtonStyle default_button_style(const Theme& theme, ButtonStatus status) {
    ButtonStyle s;
    s.background = theme.primary;
    s.text_color = theme.on_primary;
    s.border.radius = Radius(2);
    if (status == ButtonStatus::Hovered || status == ButtonStatus::Pressed)
        s.background = theme.primary.with_alpha(status == ButtonStatus::Pressed ? 0.7f : 0.85f);
    if (status == ButtonStatus::Disabled)
        s.background = theme.muted;
    return s;
}

TogglerStyle default_toggler_style(const Theme& theme, TogglerStatus status, bool is_toggled) {
    TogglerStyle s;
    s.background = is_toggled && status != TogglerStatus::Disabled ? theme.primary : theme.muted;
    s.foreground = Color::white;
    s.text_color = theme.text;
    return s;
}

ScrollableStyle default_scrollable_style(const Theme& theme, ScrollableStatus status) {
    ScrollableStyle s;
    Color scroller = theme.text.with_alpha(status == ScrollableStatus::Active ? 0.3f : 0.5f);
    s.vertical_rail.scroller_color = scroller;
    s.vertical_rail.scroller_border.radius = Radius(4);
    // Copied once the vertical rail is complete, so both rails look alike; later changes to one
    // would not reach the other.
    s.horizontal_rail = s.vertical_rail;
    s.auto_scroll.background = theme.background;
    s.auto_scroll.border = Border{theme.text.with_alpha(0.3f), 1, Radius(999)};
    s.auto_scroll.icon = theme.text.with_alpha(0.7f);
    return s;
}

} // namespace darv::ui
