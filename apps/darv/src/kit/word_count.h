#pragma once

// How long the script is, or how much of it is selected, and the accent text button of notices.

#include <darv/ui/ui.h>

#include <any>
#include <cstdint>
#include <string>
#include <string_view>

namespace darv::app {

struct App;

// The words of a text: runs of characters none of which is Unicode White_Space.
std::uint64_t count_words(std::string_view text);

// "1,234 words" for the open script, or "12 of 1,234 words" while something is selected, in the
// interface language. The one place that reads the editor for it, so the pane and the rail
// always agree.
std::string word_count_label(const App& app);

// A small accent-link button.
ui::Element link_button(bool rtl, std::string_view label, std::any on_press);

} // namespace darv::app
