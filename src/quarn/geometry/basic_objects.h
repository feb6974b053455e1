#pragma once

#include <array>

#include <quarn/geometry/point.h>

namespace quarn {
// A segment given by its two end points.
template <index_t dimension>
struct Segment {
    Segment(const Point<dimension>& p0, const Point<dimension>& p1)
        : vertices{p0, p1} {}

    std::array<Point<dimension>, 2> vertices;
};

// A triangle given by its three corners, in order.
template <index_t dimension>
struct Triangle {
    Triangle(const Point<dimension>& p0, const Point<dimension>& p1,
             const Point<dimension>& p2)
        : vertices{p0, p1, p2} {}

    std::array<Point<dimension>, 3> vertices;
};

// A tetrahedron given by its four corners, in order.
struct Tetrahedron {
    Tetrahedron(const Point<3>& p0, const Point<3>& p1, const Point<3>& p2,
                const Point<3>& p3)
        : vertices{p0, p1, p2, p3} {}

    std::array<Point<3>, 4> vertices;
};
} // namespace quarn
