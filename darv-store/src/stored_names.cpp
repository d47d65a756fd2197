/*
 * Maps the language, numeral and paper settings to the short texts stored for them; values not
 * matched by a case or comparison fall back to "en", "western" or "letter".
 */
#include "stored_names.h"

namespace darv::store {

std::string_view stored_name(core::Language language) {
    switch (language) {
    case core::Language::English:
        return "en";
    case core::Language::Urdu:
        return "ur";
    case core::Language::Bilingual:
        return "bilingual";
    }
    return "en";
}

std::string_view stored_name(core::Numerals numerals) {
    return numerals == core::Numerals::Urdu ? "urdu" : "western";
}

std::string_view stored_name(core::Paper paper) {
    return paper == core::Paper::A4 ? "a4" : "letter";
}

} // namespace darv::store
