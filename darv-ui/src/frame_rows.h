#pragma once

// Which rows of a frame differ from the frame before it. The window keeps the frame its texture
// holds beside the one being drawn, and uploads only the runs of rows that differ: a key changes
// a line of the page overlay, a row of the rail and a count in the toolbar, and uploading the
// whole interface through a software OpenGL driver cost more than drawing it.

#include <darv/core/page_raster.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace darv::ui {

// The runs of rows [top, bottom) where two images of `rows` rows of `row_bytes` bytes (rows
// `stride` bytes apart) differ, top to bottom. Runs closer than `join_gap` rows are joined, so
// a frame whose changes are scattered is not uploaded in hundreds of pieces.
std::vector<core::RowBand> changed_row_runs(const std::uint8_t* before, const std::uint8_t* after,
                                            std::size_t stride, std::size_t row_bytes,
                                            std::uint32_t rows, std::uint32_t join_gap = 8);

} // namespace darv::ui
