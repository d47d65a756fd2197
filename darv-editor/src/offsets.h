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

#include <string>

namespace darv::editor {

// The length of the well-formed UTF-8 sequence at `at`, or 0 when the bytes there are not one
// (overlong forms, surrogates and values past U+10FFFF included).
inline std::size_t utf8_sequence_length(std::string_view text, std::size_t at) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(at);
    if (lead < 0x80) {
        return 1;
    }
    std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                         : lead >= 0xE0 && lead <= 0xEF ? 3
                         : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                        : 0;
    if (length == 0 || at + length > text.size()) {
        return 0;
    }
    unsigned char second = byte(at + 1);
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead == 0xE0) {
        low = 0xA0;
    } else if (lead == 0xED) {
        high = 0x9F;
    } else if (lead == 0xF0) {
        low = 0x90;
    } else if (lead == 0xF4) {
        high = 0x8F;
    }
    if (second < low || second > high) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (!is_continuation_byte(text[at + i])) {
            return 0;
        }
    }
    return length;
}

// Text from callers as the engine stores it: each byte that does not begin a well-formed
// UTF-8 sequence becomes U+FFFD, so no block text can hold invalid UTF-8.
inline std::string valid_utf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = utf8_sequence_length(text, i);
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    return out;
}

} // namespace darv::editor
