#include "darv/render/pixels.h"

#include <bit>
#include <utility>

namespace darv::render {

void argb32_to_rgba(std::uint8_t* pixels, std::size_t pixel_count) {
    if constexpr (std::endian::native == std::endian::little) {
        // B, G, R, A in memory: swapping the first and third byte gives R, G, B, A. This plain
        // byte swap is what the compiler vectorises best (about 1 ms for a 1632 × 2112 page).
        for (std::size_t i = 0; i < pixel_count; ++i)
            std::swap(pixels[i * 4], pixels[i * 4 + 2]);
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
