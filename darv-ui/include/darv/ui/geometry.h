/*
 * Small value types for layout arithmetic, with x growing to the right and y downwards. Points and
 * vectors are separate types so that only sensible sums compile: a point moved by a vector is a
 * point, the difference of two points is a vector, and two points cannot be added. Rectangles
 * store a corner and a size, and derive their far edges on demand.
 */
#pragma once

// Plain geometry values in logical pixels: points, vectors, sizes, rectangles and paddings.

#include <algorithm>
#include <cmath>

namespace darv::ui {

// A finite number or 0: NaN and infinities coming from callers never reach the layout.
inline float finite_or_zero(float v) {
    return std::isfinite(v) ? v : 0.0f;
}

struct Vector {
    float x = 0;
    float y = 0;

    bool operator==(const Vector&) const = default;
    Vector operator+(Vector o) const { return {x + o.x, y + o.y}; }
    Vector operator-(Vector o) const { return {x - o.x, y - o.y}; }
    Vector operator-() const { return {-x, -y}; }
};

struct Point {
    float x = 0;
    float y = 0;

    bool operator==(const Point&) const = default;
    Point operator+(Vector v) const { return {x + v.x, y + v.y}; }
    Point operator-(Vector v) const { return {x - v.x, y - v.y}; }
    // The way from `o` to this point: (5, 5) - (2, 1) is (3, 4), and `distance` gives 5 for the
    // same pair.
    Vector operator-(Point o) const { return {x - o.x, y - o.y}; }
    float distance(Point o) const { return std::hypot(x - o.x, y - o.y); }
};

struct Size {
    float width = 0;
    float height = 0;

    bool operator==(const Size&) const = default;
};

struct Rectangle {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

    bool operator==(const Rectangle&) const = default;

    static Rectangle of(Point p, Size s) { return {p.x, p.y, s.width, s.height}; }
    Point position() const { return {x, y}; }
    Size size() const { return {width, height}; }
    Point center() const { return {x + width / 2, y + height / 2}; }
    float right() const { return x + width; }
    float bottom() const { return y + height; }
    // The right and bottom edges are outside, so of two adjoining rectangles only one contains a
    // point on the shared edge, and an empty one contains nothing.
    bool contains(Point p) const {
        return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
    }
    // Touching edges do not count: 0..10 and 10..20 do not intersect.
    bool intersects(const Rectangle& o) const {
        return x < o.right() && o.x < right() && y < o.bottom() && o.y < bottom();
    }
    Rectangle intersection(const Rectangle& o) const {
        float l = std::max(x, o.x), t = std::max(y, o.y);
        float r = std::min(right(), o.right()), b = std::min(bottom(), o.bottom());
        // Without the clamp, disjoint spans would give negative sizes: 0..10 and 20..30 give left
        // 20, right 10, so width 0 instead of -10.
        return {l, t, std::max(0.0f, r - l), std::max(0.0f, b - t)};
    }
    Rectangle translated(Vector v) const { return {x + v.x, y + v.y, width, height}; }
};

// Four-sided spacing inside a box.
struct Padding {
    float top = 0;
    float right = 0;
    float bottom = 0;
    float left = 0;

    constexpr Padding() = default;
    // Not explicit, so a plain number works where a padding is expected.
    constexpr Padding(float all) : top(all), right(all), bottom(all), left(all) {}
    // Vertical comes first: `Padding(4, 8)` is 4 above and below, 8 at the sides.
    constexpr Padding(float vertical, float horizontal)
        : top(vertical), right(horizontal), bottom(vertical), left(horizontal) {}
    constexpr Padding(float t, float r, float b, float l) : top(t), right(r), bottom(b), left(l) {}

    bool operator==(const Padding&) const = default;
    float horizontal() const { return left + right; }
    float vertical() const { return top + bottom; }

    // The padding shrunk so that it never takes more than `available` on either axis.
    Padding fit(Size available) const {
        Padding p = *this;
        auto fit_pair = [](float& a, float& b, float space) {
            // Cleaned before summing, or a negative side would hide the excess of the other.
            a = std::max(0.0f, finite_or_zero(a));
            b = std::max(0.0f, finite_or_zero(b));
            // Infinite space sets no limit, so the pair stays as it is.
            if (std::isfinite(space) && a + b > space) {
                // Both sides shrink in proportion: 30 and 10 in a space of 20 give a share of 0.5,
                // so 15 and 5. Zero or negative space gives 0 for both.
                float share = space > 0 ? space / (a + b) : 0;
                a *= share;
                b *= share;
            }
        };
        fit_pair(p.left, p.right, available.width);
        fit_pair(p.top, p.bottom, available.height);
        return p;
    }
};

} // namespace darv::ui
