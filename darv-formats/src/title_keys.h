#pragma once

// The title-page fields that the Word and plain-text writers set first, in this order; every
// other field follows them.

#include <darv/core/text.h>

#include <array>
#include <cstdint>
#include <string_view>

namespace darv::formats::detail {

inline constexpr std::array<std::string_view, 5> named_title_keys = {"title", "credit", "author",
                                                                     "authors", "source"};

inline bool is_named_title_key(std::string_view key) {
    for (std::string_view name : named_title_keys) {
        if (core::ascii_eq_ignore_case(key, name))
            return true;
    }
    return false;
}

// Where a Final Draft title page sets a field's lines. The writer and the reader share it, so a
// line read from a place is written back to the same place: contact details, notes and
// copyright at the left, draft dates at the right, everything else centred.
enum class TitleAlignment : std::uint8_t { Left, Centre, Right };

inline TitleAlignment fdx_title_alignment(std::string_view key) {
    if (core::ascii_eq_ignore_case(key, "notes") || core::ascii_eq_ignore_case(key, "copyright") ||
        core::ascii_eq_ignore_case(key, "contact"))
        return TitleAlignment::Left;
    if (core::ascii_eq_ignore_case(key, "draft date"))
        return TitleAlignment::Right;
    return TitleAlignment::Centre;
}

} // namespace darv::formats::detail
