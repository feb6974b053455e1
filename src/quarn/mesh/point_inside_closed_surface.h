#pragma once

#include <quarn/geometry/aabb_tree.h>
#include <quarn/geometry/position.h>
#include <quarn/mesh/mesh_export.h>

namespace quarn {
template <index_t dimension>
class SurfaceMesh;

// Tells where `point` lies with respect to the region a closed surface
// bounds, by ray parity: rays leave `point` in up to 16 fixed
// pseudo-random directions, the same on every call, tried from the one
// that leaves the tree's box soonest, and count their crossings with the
// polygons (each cut into a fan of triangles from its first vertex) found
// through `tree`, which must be create_aabb_tree of `surface`. Crossings
// are decided exactly (segment_triangle_crossing): a ray through an edge
// or a corner, or along a polygon's plane, is discarded, whatever the
// units and the place of the surface. The answer is taken as soon as one
// parity leads the other by 3 rays.
//
// Neither polygon orientation nor vertex sharing matters: the surface may
// be several shells side by side. Parity decides, so inside two nested
// closed shells the space between them is inside and the space within
// the inner one outside; where shells overlap, an even number of them is
// outside.
//
// Returns Position::on_boundary when `point` lies within `tolerance` of a
// polygon (0, the default: default_tolerance of the tree's box),
// Position::outside at once when it lies farther than that outside the
// tree's box. Throws OpenQuarnMeshException (kind 0) when `point` has a
// coordinate that is not finite, the surface has no polygon, the tree does
// not have one element per polygon, or no parity leads by 3 after every
// direction (an open or degenerate surface); the exception's data is
// `point`. Never loops: the work is bounded by 16 ray queries and one box
// query.
QUARN_MESH_API Position is_point_inside_closed_surface(
    const Point<3>& point, const SurfaceMesh<3>& surface,
    const AABBTree<3>& tree, double tolerance = 0.);
} // namespace quarn
