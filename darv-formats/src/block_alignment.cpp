/*
 * Pairs equal digests from two lists in order, gaps allowed, so matched indices strictly rise and
 * no read block is used twice.
 */
#include "block_alignment.h"

#include <algorithm>

namespace darv::formats::detail {

namespace {

// The alignment is a table of lengths; past this many cells the changed middle of the script
// counts as changed whole.
constexpr std::size_t largest_alignment = 4'000'000;

} // namespace

std::vector<std::optional<std::size_t>> align_blocks(const std::vector<std::uint64_t>& read,
                                                     const std::vector<std::uint64_t>& now) {
    std::vector<std::optional<std::size_t>> match(now.size());
    std::size_t start = 0;
    while (start < read.size() && start < now.size() && read[start] == now[start]) {
        match[start] = start;
        ++start;
    }
    std::size_t tail = 0;
    // Subtracting start keeps the tail off blocks already paired: for read {A, A} and now {A},
    // start is 1 and the tail stays 0.
    while (tail < read.size() - start && tail < now.size() - start &&
           read[read.size() - 1 - tail] == now[now.size() - 1 - tail]) {
        match[now.size() - 1 - tail] = read.size() - 1 - tail;
        ++tail;
    }
    const std::size_t rows = read.size() - start - tail;
    const std::size_t cols = now.size() - start - tail;
    // A middle of 1,999 by 1,999 blocks needs exactly 4,000,000 cells and is still aligned; beyond
    // that, only the pairs from both ends are returned.
    if (rows == 0 || cols == 0 || (rows + 1) * (cols + 1) > largest_alignment)
        return match;
    // lengths[r][c]: the longest common stretch of read[start + r ..] and now[start + c ..].
    std::vector<std::uint32_t> lengths((rows + 1) * (cols + 1), 0);
    const auto at = [&](std::size_t r, std::size_t c) -> std::uint32_t& {
        return lengths[r * (cols + 1) + c];
    };
    // Filled backwards because each cell reads the row below and the column to its right; the
    // extra last row and column stay zero.
    for (std::size_t r = rows; r-- > 0;)
        for (std::size_t c = cols; c-- > 0;)
            at(r, c) = read[start + r] == now[start + c] ? at(r + 1, c + 1) + 1
                                                          : std::max(at(r + 1, c), at(r, c + 1));
    for (std::size_t r = 0, c = 0; r < rows && c < cols;) {
        if (read[start + r] == now[start + c]) {
            match[start + c] = start + r;
            ++r;
            ++c;
        } else if (at(r + 1, c) >= at(r, c + 1)) {
            ++r;
        } else {
            ++c;
        }
    }
    return match;
}

} // namespace darv::formats::detail
