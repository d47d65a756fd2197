#pragma once

// Layout values: the limits a parent gives a child and the node of bounds a child returns.
// Nodes are laid out relative to their parent, then made absolute once for the whole tree.

#include "darv/ui/geometry.h"
#include "darv/ui/length.h"

#include <limits>
#include <vector>

namespace darv::ui {

inline constexpr float unbounded = std::numeric_limits<float>::infinity();

// Minimum and maximum size. NaN becomes 0; the maximum may be infinite (inside a scrollable).
class Limits {
public:
    Limits() = default;
    Limits(Size min, Size max);

    Size min() const { return m_min; }
    Size max() const { return m_max; }
    // Narrowed by a widget's own length: a fixed length pins the axis.
    Limits width(Length width) const;
    Limits height(Length height) const;
    Limits max_width(float w) const;
    Limits max_height(float h) const;
    Limits min_width(float w) const;
    Limits min_height(float h) const;
    // Less `by` on both axes, never below zero.
    Limits shrink(Size by) const;
    Limits loose() const { return Limits({0, 0}, m_max); }
    // The size a widget takes for its lengths and its content's intrinsic size. Fill takes the
    // maximum, or the intrinsic size when the maximum is unbounded.
    Size resolve(Length width, Length height, Size intrinsic) const;

private:
    Size m_min;
    Size m_max{unbounded, unbounded};
};

struct Node {
    Rectangle bounds;
    std::vector<Node> children;

    Node() = default;
    explicit Node(Size size) : bounds{0, 0, size.width, size.height} {}
    Node(Size size, std::vector<Node> kids)
        : bounds{0, 0, size.width, size.height}, children(std::move(kids)) {}

    Size size() const { return bounds.size(); }
    Node&& move_to(Point p) && {
        bounds.x = p.x;
        bounds.y = p.y;
        return std::move(*this);
    }
    void move_to(Point p) & {
        bounds.x = p.x;
        bounds.y = p.y;
    }
    // Turns child positions relative to their parent into window positions.
    void make_absolute(Point origin = {});
};

} // namespace darv::ui
