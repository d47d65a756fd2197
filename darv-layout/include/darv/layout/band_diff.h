#pragma once

// Which horizontal bands of a page draw something different after a re-layout. A page image is
// redrawn band by band; after an edit only the bands whose lines changed need new pixels.
//
// A band draws a line of a placed item when the line, placed on the page, comes within
// `band_margin` points of the band (an eighth of the page height, in points). Lines are compared
// by the id of their layout (never reused, so an unchanged block keeps its id through the
// typesetter's cache and a changed one gets a new id), their line index and the exact bits of the
// item's position; no pixels and no addresses are compared.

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

// One line drawn in a band.
struct BandLine {
    std::uint64_t layout_id = 0; // TextLayout::id
    std::uint64_t line = 0;      // index in that layout
    float x = 0;                 // the placed item's position, points
    float y = 0;

    // Positions compare by their exact bits.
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
