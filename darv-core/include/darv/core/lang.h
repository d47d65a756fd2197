#pragma once

// Text direction and Urdu digits. Urdu digits are the Extended Arabic-Indic digits U+06F0 to
// U+06F9.

#include <cstdint>
#include <string>
#include <string_view>

namespace darv::core {

enum class Direction : std::uint8_t { Ltr = 0, Rtl = 1, Neutral = 2 };

// The direction of the text's first strong character outside isolates. The walk stops at a
// paragraph separator (such as a line feed), giving Neutral, as does a text without one.
Direction text_direction(std::string_view text);

// A copy of the text with ASCII digits replaced by Urdu digits when `urdu` is set.
std::string localized_digits(bool urdu, std::string_view text);

// The number in decimal, no sign or grouping, in Urdu digits when `urdu` is set. Both argument
// orders are offered; a call with two plain ints or two bools is ambiguous on purpose.
std::string number_text(std::uint64_t n, bool urdu);
std::string number_text(bool urdu, std::uint64_t n);

// The same ASCII digits as Urdu digits; other characters unchanged.
std::string urdu_digits(std::string_view digits);

} // namespace darv::core
