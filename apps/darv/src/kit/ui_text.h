#pragma once

// The interface text catalogue: every label, hint, placeholder, notice and menu entry the
// interface shows, as 1400 numbered slots in English and in Urdu. Both records hold the same slots
// in the same order; the interface language picks the record, so a view that asks for its slots
// while it builds shows the other language at the next rebuild with no other work.
//
// Messages with values are built from fragment slots: fragment, value, fragment, ... in slot
// order. A fragment keeps its own spaces and punctuation, and an empty fragment is a real entry
// that puts the value at the very start or end. Slots from 517 on are taken as texts are added;
// one still empty in both records is free. Count messages come as two pairs, the first for
// a count of exactly 1, the second for every other count (0 included).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace darv::app {

// The interface language; it also sets the right-to-left layout of every row (Urdu).
enum class UiLanguage : std::uint8_t { English = 0, Urdu = 1 };

inline constexpr std::size_t ui_text_slot_count = 1400;

namespace ui_text_tables {
struct UiTextEntry;
}

// One constant record of the catalogue. Texts are borrowed from the program's own constant
// tables and live as long as the program.
class UiText {
public:
    static const UiText& english();
    static const UiText& urdu();
    static const UiText& of(UiLanguage language);

    // The text of a slot (0-1399); a slot outside the catalogue is a programming error.
    std::string_view get(std::size_t slot) const;

    UiLanguage language() const { return m_language; }
    bool is_urdu() const { return m_language == UiLanguage::Urdu; }

private:
    UiText(UiLanguage language, std::span<const ui_text_tables::UiTextEntry> entries)
        : m_language(language), m_entries(entries) {}

    UiLanguage m_language;
    std::span<const ui_text_tables::UiTextEntry> m_entries;
};

// The record of an interface language.
inline const UiText& ui_text(UiLanguage language) { return UiText::of(language); }

} // namespace darv::app
