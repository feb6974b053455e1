#pragma once

#include <optional>

#include <absl/types/span.h>

#include <quarn/geometry/basic_objects.h>
#include <quarn/geometry/geometry_export.h>
#include <quarn/geometry/vector.h>

namespace quarn {
// Returns the area of the triangle (never negative).
template <index_t dimension>
QUARN_GEOMETRY_API double triangle_area(const Triangle<dimension>& triangle);

// Returns the signed area of a plane triangle: positive when its corners
// turn counter-clockwise.
QUARN_GEOMETRY_API double triangle_signed_area(const Triangle<2>& triangle);

// Returns the unit normal of the triangle, oriented by the right-hand rule
// on its corner order; empty when the triangle is degenerate (normal
// length below GLOBAL_EPSILON).
QUARN_GEOMETRY_API std::optional<Vector<3>>
triangle_normal(const Triangle<3>& triangle);

// Returns the unit Newell normal of a polygon of space given by its
// corners in order (planar or not), oriented by the right-hand rule; empty
// when the polygon is degenerate (Newell vector shorter than
// GLOBAL_EPSILON).
QUARN_GEOMETRY_API std::optional<Vector<3>>
polygon_normal(absl::Span<const Point<3>> corners);

// Returns the area of a polygon given by its corners in order: the length
// of half its Newell vector in space, the absolute shoelace area in the
// plane.
template <index_t dimension>
QUARN_GEOMETRY_API double
polygon_area(absl::Span<const Point<dimension>> corners);

// Returns det[p1 - p0, p2 - p0, p3 - p0] / 6: positive when p3 lies on the
// side of triangle (p0, p1, p2) its right-hand normal points to. Never
// throws; degenerate tetrahedra give about zero.
QUARN_GEOMETRY_API double
tetrahedron_signed_volume(const Tetrahedron& tetrahedron);

// Returns the volume of the tetrahedron (never negative).
QUARN_GEOMETRY_API double tetrahedron_volume(const Tetrahedron& tetrahedron);
} // namespace quarn
