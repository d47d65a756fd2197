#pragma once

// Byte-offset helpers shared by the editing operations.

#include <cstddef>
#include <string_view>

namespace darv::editor {

inline bool is_continuation_byte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The offset limited to the text's length and moved back to the start of the character it
// falls in.
inline std::size_t floor_char_boundary(std::string_view text, std::size_t byte) {
    if (byte > text.size()) {
        byte = text.size();
    }
    while (byte > 0 && byte < text.size() && is_continuation_byte(text[byte])) {
        --byte;
    }
    return byte;
}

inline bool on_char_boundary(std::string_view text, std::size_t byte) {
    return byte <= text.size() && (byte == text.size() || !is_continuation_byte(text[byte]));
}

} // namespace darv::editor
