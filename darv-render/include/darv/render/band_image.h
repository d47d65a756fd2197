#pragma once

// BandImage: the pixels of one rendered band of a page (or of the window icon).

#include <cstdint>
#include <vector>

namespace darv::render {

// width × height pixels, rows top to bottom, 4 bytes per pixel: red, green, blue, alpha,
// premultiplied alpha.
struct BandImage {
    std::vector<std::uint8_t> rgba;
    std::uint32_t width = 0;
    std::uint32_t height = 0;

    bool operator==(const BandImage&) const = default;
};

} // namespace darv::render
