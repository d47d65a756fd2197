#pragma once

// Small buttons beside the labelled ones: a chip (a short selectable label with round ends), an
// icon button with its tooltip, and a bare icon button in three sizes. None is ever disabled.

#include <darv/ui/ui.h>

#include <any>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace darv::app {

// 26 px high, its label cut at 96 px without an ellipsis.
ui::Element chip_button(std::string label, bool selected, std::any on_press);
// A 25 px ghost button with a 15 px muted icon and a tooltip below it.
ui::Element icon_button(bool rtl, const ui::SvgHandle& icon, std::string_view tooltip,
                        bool danger, std::any on_press,
                        std::optional<std::string_view> shortcut = std::nullopt);
// Size 0: 18 px icon, padding 7; 1: 16 px, padding 6; 2: 15 px, padding 5.
ui::Button icon_only_button(const ui::SvgHandle& icon, std::uint8_t size, std::any on_press);

} // namespace darv::app
