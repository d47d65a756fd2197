/*
 * Compares two buffers of one layout row by row and gathers differing rows into ascending,
 * disjoint runs.
 */
#include "frame_rows.h"

#include <cstring>

namespace darv::ui {

std::vector<core::RowBand> changed_row_runs(const std::uint8_t* before, const std::uint8_t* after,
                                            std::size_t stride, std::size_t row_bytes,
                                            std::uint32_t rows, std::uint32_t join_gap) {
    std::vector<core::RowBand> runs;
    for (std::uint32_t y = 0; y < rows; ++y) {
        const std::size_t at = std::size_t(y) * stride;
        // Padding between `row_bytes` and `stride` is ignored.
        if (std::memcmp(before + at, after + at, row_bytes) == 0)
            continue;
        // `bottom` is exclusive, so this counts the equal rows between: with `join_gap` 2, rows 3
        // and 6 become {3, 7}.
        if (!runs.empty() && y - runs.back().bottom <= join_gap)
            runs.back().bottom = y + 1;
        else
            runs.push_back({y, y + 1});
    }
    return runs;
}

} // namespace darv::ui
