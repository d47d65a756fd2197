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
            ++isolates;
            break;
        case U_POP_DIRECTIONAL_ISOLATE:
            if (isolates > 0) {
                --isolates;
            }
            break;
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

} // namespace darv::core
