#include "darv/render/pixels.h"

#include <bit>
#include <cstring>

namespace darv::render {

void argb32_to_rgba(std::uint8_t* pixels, std::size_t pixel_count) {
    for (std::size_t i = 0; i < pixel_count; ++i) {
        std::uint32_t argb;
        std::memcpy(&argb, pixels + i * 4, 4);
        std::uint8_t* out = pixels + i * 4;
        out[0] = std::uint8_t(argb >> 16);
        out[1] = std::uint8_t(argb >> 8);
        out[2] = std::uint8_t(argb);
        out[3] = std::uint8_t(argb >> 24);
    }
}

} // namespace darv::render
