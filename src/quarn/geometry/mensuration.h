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

// Share of the square of its longest side below which the area of an
// element counts as none: a triangle whose height is below a 2e-12 share
// of its longest side is degenerate, whatever its size.
constexpr double DEGENERATE_RATIO = 1e-12;

// Rounding steps of the coordinates within which a length counts as none.
constexpr double NEGLIGIBLE_ROUNDINGS = 64.;

// Tells whether a length between points of coordinates up to `magnitude`
// (in absolute value) is zero up to the rounding of those coordinates:
// not above NEGLIGIBLE_ROUNDINGS rounding steps of `magnitude`.
QUARN_GEOMETRY_API bool is_negligible_length(double length, double magnitude);

// Tells whether an element whose longest side is `longest`, among
// coordinates up to `magnitude`, spans too small a doubled area
// `twice_area` to have a direction: not above DEGENERATE_RATIO times
// `longest` squared plus the rounding of the coordinates over that side.
// Independent of units and placement.
QUARN_GEOMETRY_API bool is_negligible_area(double twice_area, double longest,
                                           double magnitude);

// Returns the unit normal of the triangle, oriented by the right-hand rule
// on its corner order; empty when the triangle is degenerate
// (is_negligible_area).
QUARN_GEOMETRY_API std::optional<Vector<3>>
triangle_normal(const Triangle<3>& triangle);

// Returns the unit Newell normal of a polygon of space given by its
// corners in order (planar or not), oriented by the right-hand rule; empty
// when the polygon is degenerate: its Newell vector, computed from its
// first corner, is negligible (is_negligible_area) against its longest
// side.
QUARN_GEOMETRY_API std::optional<Vector<3>>
polygon_normal(absl::Span<const Point<3>> corners);

// Tells whether a polygon given by its corners in order is degenerate:
// fewer than three corners, or an area negligible against its longest side
// (is_negligible_area).
template <index_t dimension>
QUARN_GEOMETRY_API bool
is_polygon_degenerate(absl::Span<const Point<dimension>> corners);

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
