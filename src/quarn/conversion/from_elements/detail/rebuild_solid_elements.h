#pragma once

#include <memory>
#include <utility>
#include <vector>

#include <quarn/basic/generic_mapping.h>
#include <quarn/basic/mesh_element.h>
#include <quarn/basic/uuid.h>
#include <quarn/mesh/element_identifiers.h>

namespace quarn {
class BRep;
struct BRepSolid;
template <index_t dimension>
class SolidMesh;

namespace detail {
// The solid a BRep is rebuilt from, with the elements that must become
// corners, lines and surfaces, and the initial elements they stand for.
struct RebuildSolidElements {
    // A copy of the merged block meshes, edge and facet lists enabled.
    std::unique_ptr<SolidMesh<3>> solid;
    // The initial unique vertex of every solid vertex (copies made by a
    // cut keep the one of the vertex they copy).
    std::vector<index_t> unique_vertices;
    // Solid vertices, edges (edge list) and facets (facet list) to list as
    // corners, line edges and surface facets; they may repeat.
    std::vector<index_t> corners;
    std::vector<index_t> lines;
    std::vector<index_t> surfaces;
    // Initial corner vertices, line edges and surface polygons to the solid
    // vertices, edges and facets listed for them.
    GenericMapping<MeshElement, index_t> corner_vertices;
    GenericMapping<MeshElement, index_t> line_edges;
    GenericMapping<MeshElement, index_t> surface_polygons;
};

// Facets of one block's mesh to make surface facets.
using BlockFacets = std::pair<uuid, std::vector<PolyhedronFacet>>;

// Lists, on a fresh copy of `merged`'s solid, the solid elements lying on
// the corners, lines and surfaces of `initial` and on `block_facets`
// (block facets already checked). Polyhedra on the two sides of a surface
// between blocks or inside a block are made adjacent across it; then the
// copy is cut along the surfaces of `unconformal_surfaces`, so that their
// two sides share no vertex, and each side's facets are listed for the
// surface. Throws QuarnConversionModelException (kind 0) when a line edge
// or polygon has no solid element under it or a two-sided surface polygon
// has not exactly two block facets under it; std::out_of_range when a
// component vertex has no vertex in the solid.
RebuildSolidElements
list_rebuild_solid_elements(const BRep& initial, const BRepSolid& merged,
                            const std::vector<BlockFacets>& block_facets,
                            const std::vector<uuid>& unconformal_surfaces);
} // namespace detail
} // namespace quarn
