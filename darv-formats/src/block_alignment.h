#pragma once

// Lining up the blocks of a script as a file was read with the blocks of the script now, for
// the writers that keep the bytes of what was left alone.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace darv::formats::detail {

// For each block now (by its digest), the block read from the file it is, or none: the longest
// common stretch of blocks, found past the unchanged start and end of the script.
std::vector<std::optional<std::size_t>> align_blocks(const std::vector<std::uint64_t>& read,
                                                     const std::vector<std::uint64_t>& now);

} // namespace darv::formats::detail
