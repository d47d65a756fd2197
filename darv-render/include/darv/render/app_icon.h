#pragma once

// The window icon: a dark rounded square with the program's name in Urdu script, "دارف", in
// amber, drawn with the page fonts of a typesetter.

#include <darv/layout/typesetter.h>
#include <darv/render/band_image.h>

#include <cairo.h>

#include <cstdint>

namespace darv::render {

// An N × N image (rows top to bottom, RGBA, premultiplied); pixels outside the square stay fully
// transparent. Every length is a fixed fraction of N, so the icon looks the same at every size.
// Never fails: without a layout of the name the square is drawn alone.
BandImage render_app_icon(layout::Typesetter& typesetter, std::uint16_t size);

// Draws the icon onto any cairo surface, filling the square from (0, 0) to (side, side) in the
// context's user units: the window's icon and the icon files an install ships (pictures at
// fixed sizes and a scalable drawing) are all drawn by this.
void draw_app_icon(cairo_t* cr, layout::Typesetter& typesetter, double side);

} // namespace darv::render
