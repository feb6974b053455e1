#pragma once

#include <vector>

#include <quarn/basic/generic_mapping.h>
#include <quarn/basic/index.h>
#include <quarn/mesh/element_identifiers.h>
#include <quarn/mesh/mesh_export.h>

namespace quarn {
template <index_t dimension>
class SolidMesh;
template <index_t dimension>
class SolidMeshBuilder;

namespace detail {
// Cuts a solid along surfaces made of polyhedron facets, so that the
// polyhedra on the two sides of the cut share no vertex there. Keeps
// references to the solid and to its builder.
template <index_t dimension>
class QUARN_MESH_API SplitAlongSolidFacets {
public:
    // Prepares to cut `mesh` through `builder`, which edits it.
    SplitAlongSolidFacets(SolidMesh<dimension>& mesh,
                          SolidMeshBuilder<dimension>& builder);

    // Unsets the adjacency across every facet of `facets`, on both sides.
    // Then, for each vertex of those facets in order of first appearance,
    // groups the polyhedra around it that are joined through adjacent
    // facets containing it: the group of the smallest polyhedron keeps the
    // vertex, every other group, by smallest polyhedron, gets a new vertex
    // at the same point with the same attributes, which its polyhedra use
    // instead. Polyhedra meeting at a vertex without such a path of facets
    // are parted the same way. Returns each split vertex with its new
    // vertices, in creation order; vertices left whole do not appear.
    // Throws OpenQuarnMeshException (kind 0), changing nothing, when a
    // facet is out of range or an adjacency across one names a polyhedron
    // without that facet.
    GenericMapping<index_t>
    split_solid_along_facets(const std::vector<PolyhedronFacet>& facets);

private:
    // Gives each group of polyhedra around `vertex` but the first its own
    // copy of the vertex, recorded in `mapping`.
    void split_vertex(index_t vertex, GenericMapping<index_t>& mapping);

    SolidMesh<dimension>& mesh_;
    SolidMeshBuilder<dimension>& builder_;
};
} // namespace detail
} // namespace quarn
