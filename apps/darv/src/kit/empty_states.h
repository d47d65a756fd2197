#pragma once

// Pieces several views share: the transparent backdrop that closes floating panels when pressed
// outside them, the block shown where a list is empty, the icon-and-title row of the side rail,
// and the minutes-and-seconds label.

#include <darv/ui/ui.h>

#include <any>
#include <cstdint>
#include <string>
#include <string_view>

namespace darv::app {

// Fills the window, draws nothing and sends `on_press` for a left press only.
ui::Element click_backdrop(std::any on_press);
ui::Element empty_state_block(const ui::SvgHandle& icon, std::string_view text);
// A 30 px rail row pressing anywhere on which sends the message; the hint sits at the far end.
ui::Element row_icon_title(bool rtl, const ui::SvgHandle& icon, std::string_view title,
                           std::string_view hint, std::any on_press);
// "q:rr": the count divided by 60 and the remainder padded to two digits (61 gives 1:01).
std::string mm_ss_label(bool urdu_digits, std::int64_t count);

} // namespace darv::app
