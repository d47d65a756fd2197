/*
 * Checks which runs of rows are reported when two equal pixel buffers are made to differ at chosen
 * bytes. Each table case names the bytes to flip in the second buffer and the join gap, and its
 * expected runs are half-open, so row 39 alone is {39, 40}.
 */
#include "frame_rows.h"

#include <gtest/gtest.h>

#include <vector>

using darv::core::RowBand;
using darv::ui::changed_row_runs;

namespace {

// Two frames of 40 rows of 3 pixels, rows 16 bytes apart (the last 4 bytes of a row are padding).
constexpr std::size_t stride = 16, row_bytes = 12;
constexpr std::uint32_t rows = 40;

std::vector<RowBand> runs_after_touching(const std::vector<std::pair<std::uint32_t, std::size_t>>& bytes,
                                         std::uint32_t join_gap) {
    std::vector<std::uint8_t> before(stride * rows, 7), after = before;
    // Flipping every bit turns 7 into 248, so the byte surely differs; listing the same byte twice
    // would restore it.
    for (auto [row, byte] : bytes)
        after[row * stride + byte] ^= 0xFF;
    return changed_row_runs(before.data(), after.data(), stride, row_bytes, rows, join_gap);
}

} // namespace

TEST(FrameRows, OnlyTheRowsThatDifferAreUploadedJoinedWhereTheyLieClose) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::uint32_t, std::size_t>> touched; // row, byte in the row
        std::uint32_t join_gap;
        std::vector<RowBand> runs;
    };
    // With a gap of 8, the seven equal rows between 3 and 11 are bridged, but the nine between 3
    // and 13 are not. With 0, touching rows still join.
    const std::vector<Case> cases = {
        {"nothing changed", {}, 8, {}},
        {"the first row's first byte", {{0, 0}}, 8, {{0, 1}}},
        {"the last row's last pixel byte", {{39, 11}}, 8, {{39, 40}}},
        {"padding past the row is not the picture", {{5, 12}, {6, 15}}, 8, {}},
        {"two rows a gap apart are one run", {{3, 4}, {11, 0}}, 8, {{3, 12}}},
        {"two rows further apart are two runs", {{3, 4}, {13, 0}}, 8, {{3, 4}, {13, 14}}},
        {"no joining", {{3, 4}, {4, 0}, {6, 1}}, 0, {{3, 5}, {6, 7}}},
        {"every row", [] {
             std::vector<std::pair<std::uint32_t, std::size_t>> all;
             // The column cycles through 0 to 11, so the touched byte never falls in the padding.
             for (std::uint32_t r = 0; r < rows; ++r)
                 all.push_back({r, r % row_bytes});
             return all;
         }(), 0, {{0, 40}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(runs_after_touching(c.touched, c.join_gap), c.runs);
    }
}
