#pragma once

// Interface strings that hold values read in the interface's own direction. Left to itself the
// text engine takes a paragraph's direction from its first strong letter, so an Urdu sentence
// that opens with a Latin file name is laid out left to right, and a value beside digits or
// punctuation drags them to its side. One rule holds for every string: the interface language
// sets the direction (a leading mark), and every value set into it is isolated (FSI ... PDI), so
// it reads as one piece in its own direction and leaves its neighbours where they stand.

#include "kit/ui_text.h"

#include <initializer_list>
#include <string>
#include <string_view>

namespace darv::app {

inline constexpr std::string_view first_strong_isolate = "\u2068";
inline constexpr std::string_view pop_directional_isolate = "\u2069";
inline constexpr std::string_view left_to_right_mark = "\u200E";
inline constexpr std::string_view right_to_left_mark = "\u200F";

// A value set into an interface string, isolated; an empty value stays empty.
std::string isolate_value(std::string_view value);

// The text opening with the mark of the language's direction, so that the paragraph runs the
// interface's way whatever letter comes first. A text that already opens with that mark is
// returned as it is.
std::string in_interface_direction(UiLanguage language, std::string text);

// A message of fragment slots and values in slot order: the fragment at `first_slot`, the first
// value, the next fragment, and so on, with one fragment more than values. Values are isolated
// and the whole reads in the record's direction.
std::string ui_message(const UiText& text, std::size_t first_slot,
                       std::initializer_list<std::string_view> values);

} // namespace darv::app
