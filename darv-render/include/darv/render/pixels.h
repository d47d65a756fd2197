#pragma once

// Conversion of cairo's native pixel format to the RGBA bytes the page images hold.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace darv::render {

// Rewrites `pixel_count` pixels of cairo ARGB32 (premultiplied, one native-endian 32-bit word
// per pixel: B, G, R, A bytes on little-endian machines) in place as R, G, B, A bytes, still
// premultiplied. `pixels` must be 4-byte aligned, as cairo's image data always is.
void argb32_to_rgba(std::uint8_t* pixels, std::size_t pixel_count);

// Resizes a pixel buffer to `bytes` (new bytes are zero). A large buffer that grows is asked to
// be backed by huge pages before its memory is first touched: a page image is megabytes, and
// faulting it in 4 KB at a time can cost more than drawing the page.
void resize_pixels(std::vector<std::uint8_t>& pixels, std::size_t bytes);

} // namespace darv::render
