#pragma once

// The colours the page rasteriser and the PDF writer paint with on their own account.

#include <cstdint>

namespace darv::render {

// An opaque 8-bit colour.
struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;

    bool operator==(const Rgb&) const = default;
};

// The page's background and text colour under an appearance other than plain white.
struct PageColours {
    Rgb background;
    Rgb text;

    bool operator==(const PageColours&) const = default;
};

inline constexpr Rgb white_page{255, 255, 255};
inline constexpr Rgb highlight_colour{255, 236, 140};
inline constexpr Rgb dark_highlight_colour{92, 77, 22};

// A page whose background channels sum to less than this is dark and gets the dark highlight.
inline constexpr int dark_page_limit = 384;

inline bool is_dark(Rgb colour) {
    return int(colour.r) + colour.g + colour.b < dark_page_limit;
}

} // namespace darv::render
