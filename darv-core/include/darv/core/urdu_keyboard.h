#pragma once

// The two phonetic Urdu keyboard layouts: typed ASCII characters map to Urdu letters.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace darv::core {

// Stored in preferences as "crulp" and "inpage"; shown as "CRULP" and "InPage".
enum class UrduLayout : std::uint8_t { Crulp = 0, InPage = 1 };

// The Urdu character for a typed character, or none when the key has no mapping.
std::optional<char32_t> urdu_key(UrduLayout layout, char32_t typed);

// The text with every mapped character replaced; characters without a mapping stay as typed.
std::string urdu_key_text(UrduLayout layout, std::string_view text);

} // namespace darv::core
