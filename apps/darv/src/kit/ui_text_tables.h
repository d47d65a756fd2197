#pragma once

// The two constant records of interface texts, each in its own file as one table. Only the
// catalogue reads them; views go through `UiText`.

#include "kit/ui_text.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace darv::app::ui_text_tables {

struct UiTextEntry {
    std::uint16_t slot;
    std::string_view text;
};

// A table is complete when it holds every slot exactly once, in slot order; the slot numbers
// are written out in the tables so that a missing or doubled line is caught when compiling.
template <std::size_t N>
constexpr bool is_complete_table(const UiTextEntry (&entries)[N]) {
    if (N != ui_text_slot_count)
        return false;
    for (std::size_t i = 0; i < N; ++i)
        if (entries[i].slot != i)
            return false;
    return true;
}

std::span<const UiTextEntry> english_entries();
std::span<const UiTextEntry> urdu_entries();

} // namespace darv::app::ui_text_tables
