#pragma once

// Tooltips: a small floating bubble with a short label and, when the action has a shortcut, its
// key chip ("Ctrl " and the key). The toolkit's tooltip shows it while the pointer rests on the
// control, kept inside the window.

#include <darv/ui/ui.h>

#include <optional>
#include <string_view>

namespace darv::app {

using ui::TooltipPosition;

// The bubble's content: the label without trailing "…", then the key chip; chip first in the
// right-to-left layout.
ui::Element tooltip_content(bool rtl, std::string_view label, std::optional<std::string_view> shortcut);

// A button with its tooltip at the given position.
ui::Element with_tooltip(bool rtl, ui::Element button, std::string_view label,
                         std::optional<std::string_view> shortcut, TooltipPosition position);
// The same for a container.
ui::Element with_tooltip_button(bool rtl, ui::Element control, std::string_view label,
                                std::optional<std::string_view> shortcut,
                                TooltipPosition position);
// A button with its tooltip always below it.
ui::Element with_tooltip_below(bool rtl, ui::Element button, std::string_view label,
                               std::optional<std::string_view> shortcut);
// Any element with its tooltip always below it.
ui::Element tooltip_bubble(bool rtl, ui::Element element, std::string_view label,
                           std::optional<std::string_view> shortcut);

} // namespace darv::app
