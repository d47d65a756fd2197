#pragma once

// The window icon: a dark rounded square with the program's name in Urdu script, "دارف", in
// amber, drawn with the page fonts of a typesetter.

#include <darv/layout/typesetter.h>
#include <darv/render/band_image.h>

#include <cstdint>

namespace darv::render {

// An N × N image (rows top to bottom, RGBA, premultiplied); pixels outside the square stay fully
// transparent. Every length is a fixed fraction of N, so the icon looks the same at every size.
// Never fails: without a layout of the name the square is drawn alone.
BandImage render_app_icon(layout::Typesetter& typesetter, std::uint16_t size);

} // namespace darv::render
