#pragma once

#include <cstdint>
#include <optional>

#include <quarn/geometry/basic_objects.h>
#include <quarn/geometry/geometry_export.h>
#include <quarn/geometry/ray.h>

namespace quarn {
// How a segment or ray meets a triangle of space, with the tolerance
// GLOBAL_EPSILON.
enum class IntersectionType : std::uint8_t {
    // Every point of the segment is farther than GLOBAL_EPSILON from the
    // triangle.
    none = 0,
    // The segment crosses the triangle once, transversally: its ends (the
    // origin, for a ray) lie farther than GLOBAL_EPSILON from the
    // triangle's plane on either side, and the crossing point farther than
    // GLOBAL_EPSILON from every edge, inside.
    proper = 1,
    // Anything in between: the segment passes within GLOBAL_EPSILON of an
    // edge or a corner, an end lies within GLOBAL_EPSILON of the triangle,
    // the segment runs along the triangle's plane, the triangle is
    // degenerate (height below GLOBAL_EPSILON) and near the segment, or
    // the crossing is too grazing for rounding errors to stay below the
    // tolerance.
    degenerate = 2,
};

// Result of segment_triangle_intersection and ray_triangle_intersection.
struct TriangleIntersection {
    // How the segment meets the triangle.
    IntersectionType type{IntersectionType::none};
    // The crossing point, for a proper intersection only.
    std::optional<Point<3>> point;
};

// Classifies how the segment meets the triangle (see IntersectionType).
// Evaluated in double precision with bounded errors: a crossing whose
// rounding errors could exceed GLOBAL_EPSILON / 2 is degenerate, and the
// side of an edge is computed from its lexicographically smaller end, so
// the two triangles of a shared edge place a crossing point on the same
// side of it. The distances behind `none` are exact up to rounding. Throws
// OpenQuarnGeometryException (kind 0) when a coordinate is not finite.
QUARN_GEOMETRY_API TriangleIntersection segment_triangle_intersection(
    const Segment<3>& segment, const Triangle<3>& triangle);

// Classifies how the ray meets the triangle, as
// segment_triangle_intersection does for the part of the ray that can come
// near the triangle. Throws OpenQuarnGeometryException (kind 0) when a
// coordinate is not finite or the direction is zero.
QUARN_GEOMETRY_API TriangleIntersection
ray_triangle_intersection(const Ray<3>& ray, const Triangle<3>& triangle);
} // namespace quarn
