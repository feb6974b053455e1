#pragma once

#include <memory>
#include <vector>

#include <absl/types/span.h>

#include <quarn/mesh/element_identifiers.h>
#include <quarn/mesh/mesh_points.h>
#include <quarn/mesh/vertex_set_builder.h>

namespace quarn {
template <index_t dimension>
class SolidMesh;

// Edits a SolidMesh: polyhedra, adjacency, points. New polyhedra are
// numbered consecutively from 0; deletions compact and keep the relative
// order; vertices are only deleted by delete_isolated_vertices. Polyhedron
// attributes and the enabled edge and facet lists follow every change.
//
// Concurrent unset_polyhedron_adjacent calls on distinct facets are safe;
// any other edit needs exclusive access to the mesh.
template <index_t dimension>
class QUARN_MESH_API SolidMeshBuilder : public VertexSetBuilder,
                                        public MeshPointsBuilder<dimension> {
public:
    // Returns the builder registered for the solid's implementation;
    // throws OpenQuarnMeshException "Cannot create mesh builder with key:
    // <key>" when none is.
    static std::unique_ptr<SolidMeshBuilder> create(SolidMesh<dimension>& mesh);

    // Appends a polyhedron of distinct mesh vertices `vertices` whose
    // facets list local vertices (positions in `vertices`), and returns its
    // index; its facets start on the border. Throws OpenQuarnMeshException
    // (kind 0), creating nothing, when a vertex is out of range or
    // repeated, there are fewer than 4 or more than 255 vertices or
    // facets, a facet has fewer than 3 local vertices, repeats one or
    // names one out of range, or no facet uses a local vertex.
    virtual index_t
    create_polyhedron(absl::Span<const index_t> vertices,
                      const std::vector<std::vector<local_index_t>>& facets);

    // Replaces the mesh vertex at a local vertex of a polyhedron. The
    // adjacency stays as it is; the edge and facet lists change as if the
    // polyhedron were deleted and created again. Throws
    // OpenQuarnMeshException (kind 0) when an index is out of range or
    // `vertex` is already another vertex of the polyhedron.
    void set_polyhedron_vertex(const PolyhedronVertex& polyhedron_vertex,
                               index_t vertex);

    // Makes `adjacent` the polyhedron across `facet`, on this side only.
    // Throws OpenQuarnMeshException (kind 0) when an index is out of range
    // or `adjacent` has no facet (other than `facet`) with the same vertex
    // set.
    void set_polyhedron_adjacent(const PolyhedronFacet& facet,
                                 index_t adjacent);

    // Puts `facet` on the border, on this side only: the polyhedron across
    // keeps its own adjacency. Throws OpenQuarnMeshException (kind 0) when
    // `facet` is out of range.
    void unset_polyhedron_adjacent(const PolyhedronFacet& facet);

    // Recomputes every adjacency from scratch: two facets are adjacent
    // when they have the same vertex set, whatever their orientation, and
    // no other facet has it; every other facet is on the border.
    void compute_polyhedron_adjacencies();

    // Deletes the flagged polyhedra; the others keep their relative order,
    // their attributes and their adjacency, except towards deleted ones
    // (now border). Vertices stay. Returns, for every old polyhedron, its
    // new index or NO_ID. Throws OpenQuarnMeshException (kind 0) when the
    // flag count is not the polyhedron count.
    std::vector<index_t> delete_polyhedra(const std::vector<bool>& to_delete);

    // Checks that the local vertex of a polyhedron is `vertex`. The mesh
    // always keeps every vertex's polyhedra up to date, so there is
    // nothing to re-associate. Throws OpenQuarnMeshException (kind 0) when
    // an index is out of range or the local vertex is another vertex.
    void associate_polyhedron_vertex_to_vertex(
        const PolyhedronVertex& polyhedron_vertex, index_t vertex);

protected:
    explicit SolidMeshBuilder(SolidMesh<dimension>& mesh);

    // Throws OpenQuarnMeshException (kind 0) naming `operation` when a
    // vertex is out of range or repeated.
    void check_polyhedron_vertices(absl::Span<const index_t> vertices,
                                   const char* operation) const;

    // Appends a polyhedron of checked vertices with the facets of layout
    // `layout` and returns its index.
    index_t append_polyhedron(absl::Span<const index_t> vertices,
                              index_t layout);

private:
    SolidMesh<dimension>& solid_;
};

using SolidMeshBuilder3D = SolidMeshBuilder<3>;
} // namespace quarn
