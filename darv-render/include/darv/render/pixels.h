#pragma once

// Conversion of cairo's native pixel format to the RGBA bytes the page images hold.

#include <cstddef>
#include <cstdint>

namespace darv::render {

// Rewrites `pixel_count` pixels of cairo ARGB32 (premultiplied, one native-endian 32-bit word
// per pixel: B, G, R, A bytes on little-endian machines) in place as R, G, B, A bytes, still
// premultiplied. `pixels` must be 4-byte aligned, as cairo's image data always is.
void argb32_to_rgba(std::uint8_t* pixels, std::size_t pixel_count);

} // namespace darv::render
