#pragma once

// Text direction, Urdu digits, calendar dates and the phonetic Urdu keyboard.

#include <cstdint>
#include <string>
#include <string_view>

namespace darv::core {

enum class Direction : std::uint8_t { Ltr = 0, Rtl = 1, Neutral = 2 };

// The direction of the text's first strong character (isolates skipped), or Neutral.
Direction text_direction(std::string_view text);

} // namespace darv::core
