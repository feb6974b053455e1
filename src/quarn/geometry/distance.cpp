/*
 * Computes point-to-point and point-to-segment distances in 2 and 3 dimensions. The segment
 * projection reuses safe_segment_barycentric_coordinates, so it is the clamped foot of the
 * perpendicular, or the first end for a zero-length segment. The segment distance is then the
 * length from the point to that projection.
 */
#include <quarn/geometry/distance.h>

#include <quarn/geometry/barycentric_coordinates.h>
#include <quarn/geometry/vector.h>

namespace quarn {
template <index_t dimension>
double point_point_distance(const Point<dimension>& a,
                            const Point<dimension>& b) {
    return Vector<dimension>{a, b}.length();
}

template <index_t dimension>
Point<dimension> point_segment_projection(const Point<dimension>& point,
                                          const Segment<dimension>& segment) {
    const auto weights = safe_segment_barycentric_coordinates(point, segment);
    // This is the weighted sum of the ends. For example, ends (0,0,0) and (4,0,0) with point
    // (1,2,0) give weights (0.75, 0.25), the projection (1,0,0) and distance 2.
    return segment.vertices[0] * weights[0] + segment.vertices[1] * weights[1];
}

template <index_t dimension>
double point_segment_distance(const Point<dimension>& point,
                              const Segment<dimension>& segment) {
    return point_point_distance(point,
                                point_segment_projection(point, segment));
}

// Exported explicit instantiations for 2 and 3 dimensions.
template QUARN_GEOMETRY_API double point_point_distance(const Point<2>&,
                                                        const Point<2>&);
template QUARN_GEOMETRY_API double point_point_distance(const Point<3>&,
                                                        const Point<3>&);
template QUARN_GEOMETRY_API Point<2>
point_segment_projection(const Point<2>&, const Segment<2>&);
template QUARN_GEOMETRY_API Point<3>
point_segment_projection(const Point<3>&, const Segment<3>&);
template QUARN_GEOMETRY_API double point_segment_distance(const Point<2>&,
                                                          const Segment<2>&);
template QUARN_GEOMETRY_API double point_segment_distance(const Point<3>&,
                                                          const Segment<3>&);
} // namespace quarn
