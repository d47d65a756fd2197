#pragma once

// The rasteriser's inner step, shared by the band renders and the in-place raster redraw.

#include <darv/layout/pagination.h>
#include <darv/render/page_renderer.h>

#include <cstddef>
#include <cstdint>
#include <utility>

namespace darv::render {

// Points above and below a line within which its glyphs may still draw (Nastaliq reaches well
// past its line box); lines farther from some rows than this are not drawn for them.
inline constexpr double ink_margin = 28;

// Page points [low, high] whose lines may draw into some pixel rows.
struct RowReach {
    double low = 0;
    double high = 0;
};

// The reach of pixel rows [origin, origin + rows) at `scale`.
RowReach row_reach(double scale, std::uint32_t origin, std::uint32_t rows);

// The lines [first, end) of a placed item that come within the reach: exactly those the
// rasteriser draws for the rows.
std::pair<std::size_t, std::size_t> lines_near(const layout::PlacedItem& item,
                                               const layout::TextLayout& text, RowReach reach);

// Pixel rows [origin, origin + rows) of the page at `scale`, drawn into `out` (width × rows
// pixels, RGBA). `origin` is in page-image rows, so every stripe of a band sees the page at the
// same place and a split band matches the whole one byte for byte.
void render_rows(const PageRenderer& renderer, const layout::PaginatedScript& pages,
                 std::size_t page, double scale, std::uint32_t width, std::uint32_t origin,
                 std::uint32_t rows, std::uint8_t* out);
// The same rows in cairo's own ARGB32 words, before their conversion to RGBA bytes.
void render_rows_argb32(const PageRenderer& renderer, const layout::PaginatedScript& pages,
                        std::size_t page, double scale, std::uint32_t width, std::uint32_t origin,
                        std::uint32_t rows, std::uint8_t* out);

} // namespace darv::render
