#pragma once

// Bringing a page raster up to date with a freshly drawn band. A band is redrawn when its lines
// changed, but typing a letter changes only a few of its rows; copying (and then uploading) just
// the rows whose pixels differ keeps each keystroke's work small.

#include <darv/core/page_raster.h>
#include <darv/render/band_image.h>

#include <cstdint>

namespace darv::render {

// The smallest run of rows of `band`, drawn for the raster's rows from `top` on, that differ
// from the raster's pixels, in raster rows; empty (top == bottom) when none differ or the band
// does not fit the raster's width.
core::RowBand changed_rows(const core::PageRaster& raster, std::uint32_t top,
                           const BandImage& band);

// Copies the rows of `band` that differ into the raster and records them as one change with
// `new_version`. Returns the rows copied; when none differ the raster is left as it was (no new
// version) and the result is empty.
core::RowBand copy_changed_rows(core::PageRaster& raster, std::uint32_t top, const BandImage& band,
                                std::uint64_t new_version);

} // namespace darv::render
