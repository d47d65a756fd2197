/*
 * Compares a band with the raster row by row from both ends, then copies the one span between the
 * outermost differences and records it.
 */
#include "darv/render/band_copy.h"

#include <algorithm>
#include <cstring>

namespace darv::render {

core::RowBand changed_rows(const core::PageRaster& raster, std::uint32_t top,
                           const BandImage& band) {
    const std::size_t row = raster.row_bytes();
    if (band.width != raster.width || top >= raster.height ||
        band.rgba.size() < row * band.height || raster.rgba.size() < row * raster.height)
        return {top, top};
    // Rows past the raster's end are cut off; the subtraction cannot wrap, as top is below the
    // height here.
    const std::uint32_t rows = std::min(band.height, raster.height - top);
    auto same = [&](std::uint32_t r) {
        return std::memcmp(band.rgba.data() + r * row, raster.rgba.data() + (top + r) * row, row) ==
               0;
    };
    std::uint32_t first = 0;
    while (first < rows && same(first))
        ++first;
    if (first == rows)
        return {top, top};
    // Row first is known to differ, so the span is never empty. With top 100 and only band rows 5
    // and 9 differing, the result is [105, 110), equal rows between included.
    std::uint32_t last = rows;
    while (last > first && same(last - 1))
        --last;
    return {top + first, top + last};
}

core::RowBand copy_changed_rows(core::PageRaster& raster, std::uint32_t top, const BandImage& band,
                                std::uint64_t new_version) {
    const core::RowBand rows = changed_rows(raster, top, band);
    if (rows.bottom <= rows.top)
        return rows;
    const std::size_t row = raster.row_bytes();
    std::memcpy(raster.rgba.data() + rows.top * row, band.rgba.data() + (rows.top - top) * row,
                (rows.bottom - rows.top) * row);
    raster.record_change(new_version, rows);
    return rows;
}

} // namespace darv::render
