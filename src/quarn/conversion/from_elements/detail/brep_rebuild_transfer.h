#pragma once

#include <vector>

#include <quarn/basic/generic_mapping.h>
#include <quarn/basic/model_meshes_mapping.h>
#include <quarn/conversion/common/model_mappings.h>
#include <quarn/conversion/conversion_export.h>
#include <quarn/geometry/point.h>

namespace quarn {
class BRep;
struct BRepSolid;

namespace detail {
struct RebuildSolidElements;

// Ties the components of `rebuilt`, built from `elements.solid`, back to
// those of `initial` and carries their mesh attributes over.
//
// `built_elements` maps solid vertices, edges, facets and polyhedra to the
// elements of `rebuilt`, `built_vertices` solid vertices to its unique
// vertices. Returns the component mapping, the element mapping (initial
// corner vertex, line edge, surface polygon and block polyhedron to the
// new ones) and the vertex mapping (initial component mesh vertex to the
// new ones at its place). Every attribute of an initial mesh (vertex,
// edge, polygon, polyhedron) is imported into the meshes that come from
// it; a new vertex without initial counterpart, made by a split, takes the
// values interpolated in the initial element it lies in (line edge ends
// weighted by the distance to the other end, barycentric weights in a
// triangle or tetrahedron), through the new counterparts of that
// element's vertices. Throws QuarnConversionModelException (kind 1) when a
// new block polyhedron does not come from exactly one initial one, or a
// vertex of an initial element holding a split vertex has no counterpart
// in the split vertex's mesh.
BRepMappings transfer_to_rebuilt_brep(
    const BRep& initial, const BRep& rebuilt, const BRepSolid& merged,
    const RebuildSolidElements& elements,
    const BRepMeshesElementMapping<index_t>& built_elements,
    const GenericMapping<index_t>& built_vertices);

// Returns the weights of the two ends of an initial line edge for a new
// vertex on it: each end weighs the distance from the vertex to the other
// end over the sum of both distances; equal weights when that sum is not
// above GLOBAL_EPSILON.
QUARN_CONVERSION_API std::vector<double>
line_split_weights(const std::vector<Point<3>>& ends, const Point<3>& point);
} // namespace detail
} // namespace quarn
