/*
 * Finds the reading direction of a text from its first strong character and writes numbers in
 * ASCII or Extended Arabic-Indic digits. A block asks its own text first and uses a default only
 * when that text is neutral. The number helpers all end in one digit-mapping function.
 */
#include "darv/core/lang.h"

#include "darv/core/script.h"
#include "darv/core/text.h"

#include <unicode/uchar.h>

namespace darv::core {

Direction text_direction(std::string_view text) {
    int isolates = 0;
    for (std::size_t i = 0; i < text.size();) {
        DecodedChar d = decode_utf8(text, i);
        i += d.length;
        switch (u_charDirection(UChar32(d.code_point))) {
        case U_LEFT_TO_RIGHT_ISOLATE:
        case U_RIGHT_TO_LEFT_ISOLATE:
        case U_FIRST_STRONG_ISOLATE:
            // Letters inside an isolate say nothing about the text around it, so strong characters
            // are ignored until the depth is back at zero.
            ++isolates;
            break;
        case U_POP_DIRECTIONAL_ISOLATE:
            // A pop with no open isolate is ignored; a negative depth would hide all later strong
            // characters.
            if (isolates > 0) {
                --isolates;
            }
            break;
        case U_BLOCK_SEPARATOR:
            // Only the first paragraph is examined.
            return Direction::Neutral;
        case U_LEFT_TO_RIGHT:
            if (isolates == 0) {
                return Direction::Ltr;
            }
            break;
        case U_RIGHT_TO_LEFT:
        case U_RIGHT_TO_LEFT_ARABIC:
            if (isolates == 0) {
                return Direction::Rtl;
            }
            break;
        default:
            break;
        }
    }
    return Direction::Neutral;
}

bool Block::is_rtl(bool default_rtl) const {
    switch (text_direction(text)) {
    case Direction::Ltr:
        return false;
    case Direction::Rtl:
        return true;
    case Direction::Neutral:
        break;
    }
    return default_rtl;
}

bool Block::is_rtl(Language language) const {
    return is_rtl(language == Language::Urdu);
}

std::string localized_digits(bool urdu, std::string_view text) {
    if (!urdu) {
        return std::string(text);
    }
    std::string out;
    // An ASCII digit grows from one byte to two, so this covers the worst case.
    out.reserve(text.size() * 2);
    for (char c : text) {
        // Bytes of multi-byte characters fall outside this range and are copied unchanged. For
        // example '7' becomes U+06F7.
        if (c >= '0' && c <= '9') {
            append_utf8(out, char32_t(0x06F0 + (c - '0')));
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::string number_text(std::uint64_t n, bool urdu) {
    return localized_digits(urdu, std::to_string(n));
}

std::string number_text(bool urdu, std::uint64_t n) {
    return number_text(n, urdu);
}

std::string urdu_digits(std::string_view digits) {
    return localized_digits(true, digits);
}

} // namespace darv::core
