#pragma once

#include <quarn/geometry/vector.h>

namespace quarn {
// A half-line from `origin` along `direction`. The direction is kept as
// given, not normalised; the queries taking a ray refuse a zero or
// non-finite one.
template <index_t dimension>
struct Ray {
    // Builds the ray from `start` along `towards`.
    Ray(const Point<dimension>& start, const Vector<dimension>& towards)
        : origin(start), direction(towards) {}

    // The point the ray starts from.
    Point<dimension> origin;
    // The way it goes, of any non-zero length.
    Vector<dimension> direction;
};

using Ray2D = Ray<2>;
using Ray3D = Ray<3>;
} // namespace quarn
