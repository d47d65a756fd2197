#pragma once

// How long the script is, or how much of it is selected, and the accent text button of notices.

#include "kit/ui_text.h"

#include <darv/editor/editor.h>
#include <darv/ui/ui.h>

#include <any>
#include <cstdint>
#include <string>
#include <string_view>

namespace darv::app {

// The words of a text: runs of characters none of which is Unicode White_Space.
std::uint64_t count_words(std::string_view text);

// "1,234 words", or with a selection "12 of 1,234 words", in the interface language.
std::string word_count_label(UiLanguage language, const editor::Editor& editor);
std::string word_count_label(UiLanguage language, std::uint64_t total,
                             std::optional<std::string_view> selected_text);

// A small accent-link button.
ui::Element link_button(bool rtl, std::string_view label, std::any on_press);

} // namespace darv::app
