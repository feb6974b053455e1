#pragma once

#include <quarn/geometry/basic_objects.h>
#include <quarn/geometry/geometry_export.h>

namespace quarn {
// Returns the point of the triangle (interior included) closest to
// `point`. A degenerate triangle (its height over its longest edge below
// GLOBAL_EPSILON) is measured through its edges only.
template <index_t dimension>
QUARN_GEOMETRY_API Point<dimension>
point_triangle_projection(const Point<dimension>& point,
                          const Triangle<dimension>& triangle);

// Returns the distance from `point` to the closest point of the triangle
// (interior included), as point_triangle_projection finds it.
template <index_t dimension>
QUARN_GEOMETRY_API double
point_triangle_distance(const Point<dimension>& point,
                        const Triangle<dimension>& triangle);
} // namespace quarn
