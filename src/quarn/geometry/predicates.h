#pragma once

#include <cstdint>

#include <quarn/geometry/basic_objects.h>
#include <quarn/geometry/geometry_export.h>

namespace quarn {
// The sign of an exact geometric decision.
enum class Sign : std::int8_t { negative = -1, zero = 0, positive = 1 };

// Returns the exact sign of det[b - a, c - a]: positive when a, b, c turn
// counter-clockwise, zero when they are collinear. Exact for any finite
// doubles: evaluated in double precision when the rounding error bound
// allows, otherwise in exact expansion arithmetic. Constant time.
QUARN_GEOMETRY_API Sign orient2d(const Point<2>& a, const Point<2>& b,
                                 const Point<2>& c);

// Returns the exact sign of det[b - a, c - a, d - a], the sign of
// tetrahedron_signed_volume: positive when d lies on the side of the plane
// of (a, b, c) its right-hand normal points to, zero when the four points
// are coplanar. Exact for any finite doubles, as orient2d. Constant time.
QUARN_GEOMETRY_API Sign orient3d(const Point<3>& a, const Point<3>& b,
                                 const Point<3>& c, const Point<3>& d);

// How a segment meets a triangle, decided exactly.
enum class SegmentTriangleCrossing : std::uint8_t {
    // They have no point in common.
    none,
    // The segment crosses the triangle's interior once, its ends strictly
    // on either side of the triangle's plane.
    proper,
    // Anything else they have in common: an end on the triangle, the
    // segment through an edge or a corner, or lying in the triangle's
    // plane near it; for a triangle whose corners are collinear, the
    // segment coplanar with one of its sides.
    degenerate
};

// Classifies how `segment` meets `triangle` from the signs of orient3d
// and orient2d, with no tolerance: the answer does not depend on the units
// or the place of the points. A segment in the plane of the triangle is
// degenerate when it comes near it (boxes overlapping) and none otherwise.
// Constant time.
QUARN_GEOMETRY_API SegmentTriangleCrossing segment_triangle_crossing(
    const Segment<3>& segment, const Triangle<3>& triangle);
} // namespace quarn
