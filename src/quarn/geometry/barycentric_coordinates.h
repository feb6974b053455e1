#pragma once

#include <array>

#include <quarn/geometry/basic_objects.h>
#include <quarn/geometry/geometry_export.h>

namespace quarn {
// Returns the weights (w0, w1) of the segment's ends whose combination is
// the projection of `point` on the segment's line, clamped to the segment.
// A zero-length segment gives (1, 0).
template <index_t dimension>
QUARN_GEOMETRY_API std::array<double, 2>
safe_segment_barycentric_coordinates(const Point<dimension>& point,
                                     const Segment<dimension>& segment);

// Returns the barycentric weights of the projection of `point` on the
// triangle's plane (they sum to 1 and may be negative outside). Never
// throws: a degenerate triangle (a height below GLOBAL_EPSILON) gives the
// clamped weights on its longest edge, 0 for the third corner.
template <index_t dimension>
QUARN_GEOMETRY_API std::array<double, 3>
safe_triangle_barycentric_coordinates(const Point<dimension>& point,
                                      const Triangle<dimension>& triangle);

// Returns the barycentric weights of `point` in the tetrahedron (they sum to
// 1 and may be negative outside). Never throws: a degenerate tetrahedron
// (its height over its largest facet below GLOBAL_EPSILON) gives the
// triangle weights of that facet, 0 for the opposite corner.
QUARN_GEOMETRY_API std::array<double, 4>
safe_tetrahedron_barycentric_coordinates(const Point<3>& point,
                                         const Tetrahedron& tetrahedron);
} // namespace quarn
