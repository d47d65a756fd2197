#pragma once

// PageRaster: one rasterised page image, shared by reference count between the shell's page
// slots and the GPU page primitive. Pixels are RGBA, 8 bits per channel, premultiplied alpha,
// rows top to bottom. Every change carries a version so that a texture that holds an older
// version can catch up by uploading only the rows changed since.
//
// Invariants: rgba.size() == width * height * 4; versions in `history` increase strictly, all lie
// above `floor`, and the last equals `version` when the history is not empty; the history holds
// at most `raster_history_limit` entries.

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace darv::core {

// How many changes a raster remembers; a copy older than that needs a whole upload.
inline constexpr std::size_t raster_history_limit = 64;

// A half-open band of pixel rows [top, bottom).
struct RowBand {
    std::uint32_t top = 0;
    std::uint32_t bottom = 0;

    bool operator==(const RowBand&) const = default;
};

// One change of a raster: the version it produced and the rows it touched.
struct RasterChange {
    std::uint64_t version = 0;
    RowBand rows;

    bool operator==(const RasterChange&) const = default;
};

struct PageRaster {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;
    std::uint64_t version = 0;
    // The oldest version from which the history brings a copy up to date.
    std::uint64_t floor = 0;
    std::vector<RasterChange> history;

    bool operator==(const PageRaster&) const = default;

    // A raster holding a whole new page: version = floor = `new_version`, no history.
    static PageRaster whole(std::uint32_t width, std::uint32_t height,
                            std::vector<std::uint8_t> rgba, std::uint64_t new_version) {
        assert(rgba.size() == std::size_t(width) * height * 4);
        PageRaster raster;
        raster.width = width;
        raster.height = height;
        raster.rgba = std::move(rgba);
        raster.version = new_version;
        raster.floor = new_version;
        return raster;
    }

    std::size_t row_bytes() const { return std::size_t(width) * 4; }

    // Records that rows [rows.top, rows.bottom) changed, producing `new_version` (which must be
    // above the current version). The oldest entry is dropped past the limit and the floor
    // rises to its version, so a copy of that version or later can still catch up.
    void record_change(std::uint64_t new_version, RowBand rows) {
        assert(new_version > version);
        rows.bottom = std::min(rows.bottom, height);
        rows.top = std::min(rows.top, rows.bottom);
        history.push_back(RasterChange{new_version, rows});
        if (history.size() > raster_history_limit) {
            floor = history.front().version;
            history.erase(history.begin());
        }
        version = new_version;
    }

    // Copies a band of whole rows (`band_rgba` holds `band_height` rows of this raster's
    // width, same pixel format) into the image at row `top`, clipped to the image, and records
    // the change. Returns false, changing nothing, when the band's width does not match.
    bool write_band(std::uint32_t top, std::uint32_t band_width, std::uint32_t band_height,
                    const std::vector<std::uint8_t>& band_rgba, std::uint64_t new_version) {
        if (band_width != width || band_rgba.size() < std::size_t(band_width) * band_height * 4)
            return false;
        std::uint32_t first = std::min(top, height);
        std::uint32_t last = std::min<std::uint64_t>(std::uint64_t(top) + band_height, height);
        if (last > first)
            std::memcpy(rgba.data() + first * row_bytes(), band_rgba.data(),
                        (last - first) * row_bytes());
        record_change(new_version, RowBand{first, last});
        return true;
    }
};

} // namespace darv::core
