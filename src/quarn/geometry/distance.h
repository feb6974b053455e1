#pragma once

#include <quarn/geometry/basic_objects.h>
#include <quarn/geometry/geometry_export.h>

namespace quarn {
// Returns the Euclidean distance between two points.
template <index_t dimension>
QUARN_GEOMETRY_API double point_point_distance(const Point<dimension>& a,
                                               const Point<dimension>& b);

// Returns the point of the segment closest to `point` (the first end for a
// zero-length segment).
template <index_t dimension>
QUARN_GEOMETRY_API Point<dimension>
point_segment_projection(const Point<dimension>& point,
                         const Segment<dimension>& segment);

// Returns the distance from `point` to the closest point of the segment.
template <index_t dimension>
QUARN_GEOMETRY_API double
point_segment_distance(const Point<dimension>& point,
                       const Segment<dimension>& segment);
} // namespace quarn
