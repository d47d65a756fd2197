#pragma once

// Vector shapes a canvas program returns for one frame, drawn in the canvas's own coordinates.

#include "darv/ui/color.h"
#include "darv/ui/geometry.h"

#include <variant>
#include <vector>

namespace darv::ui {

namespace shape {
struct FillRect {
    Rectangle rect;
    Color color;
    bool operator==(const FillRect&) const = default;
};
struct FillRoundedRect {
    Rectangle rect;
    float radius = 0;
    Color color;
    bool operator==(const FillRoundedRect&) const = default;
};
struct StrokeRoundedRect {
    Rectangle rect;
    float radius = 0;
    Color color;
    float width = 1;
    bool operator==(const StrokeRoundedRect&) const = default;
};
struct Line {
    Point from;
    Point to;
    Color color;
    float width = 1;
    bool operator==(const Line&) const = default;
};
struct Polygon {
    std::vector<Point> points; // closed
    Color color;
    bool fill = true;
    float width = 1; // when stroked
    bool operator==(const Polygon&) const = default;
};
struct Circle {
    Point center;
    float radius = 0;
    Color color;
    bool fill = true;
    float width = 1;
    bool operator==(const Circle&) const = default;
};
} // namespace shape

using Shape = std::variant<shape::FillRect, shape::FillRoundedRect, shape::StrokeRoundedRect,
                           shape::Line, shape::Polygon, shape::Circle>;

// One frame of shapes, in drawing order.
using Geometry = std::vector<Shape>;

} // namespace darv::ui
