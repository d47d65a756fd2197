#include "darv/render/pixels.h"

#include <bit>
#include <cstring>
#include <utility>

namespace darv::render {

void argb32_to_rgba(std::uint8_t* pixels, std::size_t pixel_count) {
    if constexpr (std::endian::native == std::endian::little) {
        // B, G, R, A in memory: swapping the first and third byte gives R, G, B, A. Done on
        // whole 32-bit pixels, which the compiler turns into wide vector shuffles.
        for (std::size_t i = 0; i < pixel_count; ++i) {
            std::uint32_t v;
            std::memcpy(&v, pixels + i * 4, 4);
            v = (v & 0xFF00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16);
            std::memcpy(pixels + i * 4, &v, 4);
        }
    } else {
        // A, R, G, B in memory: rotate each pixel left by one byte.
        for (std::size_t i = 0; i < pixel_count; ++i) {
            std::uint8_t* p = pixels + i * 4;
            std::uint8_t a = p[0];
            p[0] = p[1];
            p[1] = p[2];
            p[2] = p[3];
            p[3] = a;
        }
    }
}

} // namespace darv::render
