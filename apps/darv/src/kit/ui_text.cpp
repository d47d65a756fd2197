/*
 * Hands out the two catalogue records, each built on first use and kept for later calls.
 */
#include "kit/ui_text.h"

#include "kit/ui_text_tables.h"

#include <cassert>

namespace darv::app {

const UiText& UiText::english() {
    static const UiText record(UiLanguage::English, ui_text_tables::english_entries());
    return record;
}

const UiText& UiText::urdu() {
    static const UiText record(UiLanguage::Urdu, ui_text_tables::urdu_entries());
    return record;
}

const UiText& UiText::of(UiLanguage language) {
    return language == UiLanguage::Urdu ? urdu() : english();
}

std::string_view UiText::get(std::size_t slot) const {
    assert(slot < m_entries.size());
    // With asserts compiled out, a slot past the end gives an empty text rather than an
    // out-of-range read.
    if (slot >= m_entries.size())
        return {};
    return m_entries[slot].text;
}

} // namespace darv::app
