/*
 * Does the size arithmetic of layout: a range of allowed sizes is narrowed step by step, and a
 * final size is then picked from it for a length and a measured content. Every range is built
 * through one constructor that cleans its input and keeps the minimum at or below the maximum.
 * Boxes start out relative to their parent and are made absolute in one last walk.
 */
#include "darv/ui/layout.h"

#include <algorithm>
#include <cmath>

namespace darv::ui {

namespace {
// An infinite minimum could not be met, so it becomes 0, while sane_max() keeps infinity to mean
// unbounded.
float sane_min(float v) {
    return std::isnan(v) || v < 0 ? 0 : (std::isinf(v) ? 0 : v);
}
float sane_max(float v) {
    return std::isnan(v) || v < 0 ? 0 : v;
}
} // namespace

Limits::Limits(Size min, Size max)
    : m_min{sane_min(min.width), sane_min(min.height)}, m_max{sane_max(max.width),
                                                              sane_max(max.height)} {
    // Holds min <= max, which std::clamp needs in the methods below.
    m_min.width = std::min(m_min.width, m_max.width);
    m_min.height = std::min(m_min.height, m_max.height);
}

Limits Limits::width(Length width) const {
    if (width.kind() != Length::Kind::Fixed)
        return *this;
    // A fixed length closes the range to one value: 500 within 0 to 300 gives 300 for both ends.
    float w = std::clamp(finite_or_zero(width.value()), m_min.width, m_max.width);
    return Limits({w, m_min.height}, {w, m_max.height});
}

Limits Limits::height(Length height) const {
    if (height.kind() != Length::Kind::Fixed)
        return *this;
    float h = std::clamp(finite_or_zero(height.value()), m_min.height, m_max.height);
    return Limits({m_min.width, h}, {m_max.width, h});
}

Limits Limits::max_width(float w) const {
    if (std::isnan(w))
        return *this;
    // Can only lower the maximum, and never below the minimum.
    float m = std::max(m_min.width, std::min(m_max.width, w));
    return Limits(m_min, {m, m_max.height});
}

Limits Limits::max_height(float h) const {
    if (std::isnan(h))
        return *this;
    float m = std::max(m_min.height, std::min(m_max.height, h));
    return Limits(m_min, {m_max.width, m});
}

Limits Limits::min_width(float w) const {
    return Limits({std::clamp(sane_min(w), m_min.width, m_max.width), m_min.height}, m_max);
}

Limits Limits::min_height(float h) const {
    return Limits({m_min.width, std::clamp(sane_min(h), m_min.height, m_max.height)}, m_max);
}

Limits Limits::shrink(Size by) const {
    // An infinite maximum stays infinite after the subtraction.
    float bw = finite_or_zero(by.width), bh = finite_or_zero(by.height);
    return Limits({std::max(0.0f, m_min.width - bw), std::max(0.0f, m_min.height - bh)},
                  {std::max(0.0f, m_max.width - bw), std::max(0.0f, m_max.height - bh)});
}

Size Limits::resolve(Length width, Length height, Size intrinsic) const {
    auto axis = [](Length l, float min, float max, float content) {
        content = finite_or_zero(content);
        switch (l.kind()) {
        case Length::Kind::Fill:
        case Length::Kind::FillPortion:
            // Filling an unbounded axis has no end, so the content's size is used instead.
            return std::isfinite(max) ? max : std::clamp(content, min, max);
        case Length::Kind::Fixed:
            return std::clamp(finite_or_zero(l.value()), min, max);
        case Length::Kind::Shrink:
            break;
        }
        return std::clamp(content, min, max);
    };
    return {axis(width, m_min.width, m_max.width, intrinsic.width),
            axis(height, m_min.height, m_max.height, intrinsic.height)};
}

// A child at 5 in a parent at 10 ends up at 15. A second call would add the offsets again.
void Node::make_absolute(Point origin) {
    bounds.x += origin.x;
    bounds.y += origin.y;
    for (Node& child : children)
        child.make_absolute(bounds.position());
}

} // namespace darv::ui
