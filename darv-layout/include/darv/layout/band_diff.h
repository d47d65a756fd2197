#pragma once

// Which horizontal bands of a page draw something different after a re-layout. A page image is
// redrawn band by band; after an edit only the bands whose lines changed need new pixels.
//
// A band draws a line of a placed item when the line, placed on the page, comes within
// `band_margin` points of the band (an eighth of the page height, in points). Lines are compared
// by what they draw: the same line of the same layout (ids are never reused, so an unchanged
// block keeps its id through the typesetter's cache) draws the same, and so does a line of
// another layout whose glyphs, faces, colours and underlines are the same on the same baseline
// (the lines of an edited block before the edit, or those of a long paragraph after it, which
// the typesetter carries over unchanged). Positions compare by their exact bits; no pixels are
// compared.

#include <darv/layout/pagination.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace darv::layout {

inline constexpr std::size_t page_band_count = 8;
// Points around a band within which a line still counts for it (glyphs reach past their line).
inline constexpr float band_margin = 28;

// Bit k set: band k (0 at the top of the page) draws differently.
using BandMask = std::uint8_t;
inline constexpr BandMask all_bands = 0xFF;

// Whether two lines put the same ink at the same place relative to their layout's origin, less
// their baselines: the same runs with the same faces, sizes, colours, synthesis and underlines,
// and the same glyphs at the same offsets. The text behind them is not compared (a line carried
// into another layout with its offsets moved draws the same). Lengths compare by their bits.
bool same_ink(const LayoutLine& a, const LayoutLine& b);
// `same_ink` on the same baseline: placed at the same point, the two lines draw the same pixels.
bool draws_alike(const LayoutLine& a, const LayoutLine& b);

// One line drawn in a band.
struct BandLine {
    std::uint64_t layout_id = 0; // TextLayout::id
    std::uint64_t line = 0;      // index in that layout
    float x = 0;                 // the placed item's position, points
    float y = 0;
    // The line itself, for comparing what it draws; borrowed from the pagination it came from.
    const LayoutLine* ink = nullptr;

    // The same position, by its exact bits, and the same line or one that draws alike.
    bool operator==(const BandLine& other) const;
};

using PageBandLines = std::array<std::vector<BandLine>, page_band_count>;

// The lines each band of page `page` draws, in drawing order. Empty bands for a page that does
// not exist.
PageBandLines page_band_lines(const PaginatedScript& script, std::size_t page);

// The bands of page `after_page` of `after` that draw differently from page `before_page` of
// `before`: a band differs when its lists of `BandLine` differ. All bands when either page does
// not exist. Allocates nothing.
BandMask changed_bands(const PaginatedScript& before, std::size_t before_page,
                       const PaginatedScript& after, std::size_t after_page);

// For every page of `after`, the bands that differ from the same page of `before` (all bands of
// a page `before` does not have).
std::vector<BandMask> changed_bands(const PaginatedScript& before, const PaginatedScript& after);

} // namespace darv::layout
