#pragma once

// Colours as four floats in 0..1 with straight (not premultiplied) alpha.

#include <cstdint>
#include <string>

namespace darv::ui {

struct Color {
    float r = 0;
    float g = 0;
    float b = 0;
    float a = 1;

    bool operator==(const Color&) const = default;

    static constexpr Color rgb8(std::uint8_t r, std::uint8_t g, std::uint8_t b, float a = 1) {
        return {r / 255.0f, g / 255.0f, b / 255.0f, a};
    }
    // From 0xRRGGBB.
    static constexpr Color hex(std::uint32_t rgb, float a = 1) {
        return rgb8((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff, a);
    }
    constexpr Color with_alpha(float alpha) const { return {r, g, b, alpha}; }
    // "#rrggbbaa", for tree dumps and test messages.
    std::string to_hex() const;

    static const Color black;
    static const Color white;
    static const Color transparent;
};

inline constexpr Color Color::black{0, 0, 0, 1};
inline constexpr Color Color::white{1, 1, 1, 1};
inline constexpr Color Color::transparent{0, 0, 0, 0};

} // namespace darv::ui
