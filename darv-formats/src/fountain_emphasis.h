#pragma once

// Emphasis markup for the Fountain writer, with the cuts that its line guards need.

#include <darv/core/script.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace darv::formats::detail {

// The text with emphasis markup, every flag's stretch also cut at each of `cuts` (ascending
// byte offsets, each just after a line feed): no marker stays open across such a position, so
// the line starting there can be prefixed with markup of its own.
std::string emphasis_markup_cut(std::string_view text, const std::vector<core::Mark>& marks,
                                const std::vector<std::size_t>& cuts);

} // namespace darv::formats::detail
