#pragma once

// How a widget asks for space along one axis, and how content is aligned inside a box.

#include <cstdint>

namespace darv::ui {

class Length {
public:
    enum class Kind : std::uint8_t { Fill, FillPortion, Shrink, Fixed };

    constexpr Length() = default;
    // A bare number is a fixed length in pixels.
    constexpr Length(float pixels) : m_kind(Kind::Fixed), m_value(pixels) {}

    static constexpr Length fill() { return Length(Kind::Fill, 1); }
    static constexpr Length fill_portion(std::uint16_t n) { return Length(Kind::FillPortion, n); }
    static constexpr Length shrink() { return Length(Kind::Shrink, 0); }
    static constexpr Length fixed(float pixels) { return Length(Kind::Fixed, pixels); }

    constexpr Kind kind() const { return m_kind; }
    constexpr float value() const { return m_value; }
    // The share of the remaining space this length takes; 0 for lengths that do not fill.
    constexpr float fill_factor() const {
        return m_kind == Kind::Fill ? 1 : m_kind == Kind::FillPortion ? m_value : 0;
    }
    constexpr bool is_fill() const { return fill_factor() > 0; }

    bool operator==(const Length&) const = default;

private:
    constexpr Length(Kind kind, float value) : m_kind(kind), m_value(value) {}
    Kind m_kind = Kind::Shrink;
    float m_value = 0;
};

enum class Alignment : std::uint8_t { Start, Center, End };

// Where an extent of `content` sits inside `space` starting at 0.
inline float align_offset(Alignment alignment, float space, float content) {
    switch (alignment) {
    case Alignment::Start:
        return 0;
    case Alignment::Center:
        return (space - content) / 2;
    case Alignment::End:
        return space - content;
    }
    return 0;
}

} // namespace darv::ui
