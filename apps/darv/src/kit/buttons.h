#pragma once

// The one builder behind every labelled push button: three heights, four variants, one label
// rule for the two scripts, and icon, label and hint ordered by direction.

#include <darv/ui/ui.h>

#include <any>
#include <cstdint>
#include <optional>
#include <string>

namespace darv::app {

enum class ButtonVariant : std::uint8_t { Primary = 0, Secondary = 1, Ghost = 2, AccentLink = 3 };

// What a labelled button is made of. Without a message the button is disabled.
struct ButtonSpec {
    std::string label;               // may be empty: no label is shown
    std::optional<std::string> hint; // a short trailing text, typically a key name
    std::optional<std::any> on_press;
    std::optional<ui::SvgHandle> icon; // drawn before the label
    bool rtl = false;                  // hint, label, icon from the left
    bool medium = false;               // 32 px high
    bool large = false;                // 36 px high and filling the width; wins over medium
    ButtonVariant variant = ButtonVariant::Primary;
};

ui::Element ui_button(ButtonSpec spec);

} // namespace darv::app
