#pragma once

// The title-page fields that the Word and plain-text writers set first, in this order; every
// other field follows them.

#include <darv/core/text.h>

#include <array>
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

} // namespace darv::formats::detail
