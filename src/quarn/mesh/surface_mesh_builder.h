#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include <absl/types/span.h>

#include <quarn/mesh/element_identifiers.h>
#include <quarn/mesh/mesh_points.h>
#include <quarn/mesh/vertex_set_builder.h>

namespace quarn {
template <index_t dimension>
class SurfaceMesh;

// Edits a SurfaceMesh of any implementation: points, polygons, adjacency.
// Polygon attributes and the edge list, when enabled, follow every change.
// Never deletes vertices except through delete_isolated_vertices.
//
// Every method checks its indices and throws OpenQuarnMeshException
// (kind 0) before changing anything when one is out of range.
template <index_t dimension>
class QUARN_MESH_API SurfaceMeshBuilder : public VertexSetBuilder,
                                          public MeshPointsBuilder<dimension> {
public:
    // Returns the builder registered for the mesh's implementation;
    // throws OpenQuarnMeshException "Cannot create mesh builder with key:
    // <key>" when none is.
    static std::unique_ptr<SurfaceMeshBuilder>
    create(SurfaceMesh<dimension>& mesh);

    explicit SurfaceMeshBuilder(SurfaceMesh<dimension>& mesh);

    // Appends the polygon of `vertices`, in order, without adjacency, and
    // returns its index. Vertices may repeat (the polygon is then
    // degenerate). Throws OpenQuarnMeshException (kind 0) for fewer than 3
    // or more than 255 vertices, a vertex out of range, or a size the
    // implementation refuses (TriangulatedSurface: 3 only).
    index_t create_polygon(absl::Span<const index_t> vertices);

    // Appends polygons, polygon i holding entries offsets[i] to
    // offsets[i + 1] - 1 of `vertices`, as create_polygon on each in turn
    // would, with the storage grown once; returns the index of the first
    // (the polygon count when none). Throws OpenQuarnMeshException (kind
    // 0), before creating anything, when create_polygon would refuse one
    // of them, or when `offsets` does not run from 0 to the size of
    // `vertices` without decreasing.
    index_t create_polygons(absl::Span<const index_t> offsets,
                            absl::Span<const index_t> vertices);

    // Puts `vertex` at a local vertex of a polygon. The adjacency of the
    // polygon and of its neighbours is left as it is: callers reset it.
    void set_polygon_vertex(const PolygonVertex& polygon_vertex,
                            index_t vertex);

    // Makes `adjacent` the polygon across a polygon edge, on this side
    // only. Also records which edge of `adjacent` it is: the first one
    // joining the same two vertices (another one than `polygon_edge` when
    // `adjacent` is its own polygon). Throws OpenQuarnMeshException (kind
    // 0) when `adjacent` has no such edge.
    void set_polygon_adjacent(const PolygonEdge& polygon_edge,
                              index_t adjacent);

    // Reverses the orientation of `polygon`, keeping its local vertex 0:
    // the vertices after it come in reverse order, old local edge e becomes
    // local edge n - 1 - e with its adjacency, and the neighbours' records
    // follow. Vertex indices, polygon attributes and the edge list are
    // unchanged. Throws OpenQuarnMeshException (kind 0) when `polygon` is
    // out of range.
    void reverse_polygon(index_t polygon);

    // Clears the adjacency of a polygon edge, on this side only. Calls on
    // distinct polygon edges may run concurrently through one builder.
    void unset_polygon_adjacent(const PolygonEdge& polygon_edge);

    // Recomputes every adjacency from the vertices, whatever the polygon
    // orientations: two polygon edges are adjacent when they join the same
    // two distinct vertices, in either orientation, and no other polygon
    // edge of the mesh joins them. A polygon edge alone on its vertex pair,
    // or one of three or more (non-manifold), is on the border; so is an
    // edge from a vertex to itself. Linear for bounded vertex valences;
    // nothing to do when no edit since the last computation could change
    // the result (polygon reversals and permutations and vertex
    // renumberings carry the adjacency along).
    void compute_polygon_adjacencies();

    // Records that the polygons around each vertex form a single fan, for
    // a fan search that has just found or made it so: later searches may
    // skip the mesh until an edit could change its fans (new polygons,
    // vertex changes, deletions, adjacency edits or computations; polygon
    // reversals and permutations and vertex renumberings keep the record).
    void mark_single_vertex_fans();

    // Records that adjacent polygons run their shared edges in opposite
    // directions, for an orientation repair that has just made sure of it:
    // later repairs may skip the mesh until an edit could change that (new
    // polygons, vertex changes, reversals, deletions, adjacency edits or
    // computations; polygon permutations and vertex renumberings keep the
    // record).
    void mark_consistent_polygon_orientations();

    // Deletes the flagged polygons; the others keep their relative order,
    // their attributes, and their adjacency except towards deleted
    // polygons, which is cleared. Every vertex stays. Returns, for every
    // old polygon, its new index or NO_ID. Throws OpenQuarnMeshException
    // (kind 0) when the flag count is not the polygon count. Linear time.
    std::vector<index_t> delete_polygons(const std::vector<bool>& to_delete);

    // Moves every polygon to its entry in `old2new`, with its vertices,
    // adjacency, edges and attributes. Throws OpenQuarnMeshException
    // (kind 0), changing nothing, when `old2new` is not a permutation of
    // the polygon indices. Linear time.
    void permute_polygons(const std::vector<index_t>& old2new);

    // Moves every vertex to its entry in `old2new`, with its point,
    // attributes and incidence list; polygons keep their place and
    // adjacency and name the new indices, and the edge list follows.
    // Throws OpenQuarnMeshException (kind 0), changing nothing, when
    // `old2new` is not a permutation of the vertex indices. Linear time.
    void permute_vertices(const std::vector<index_t>& old2new);

private:
    // Throws, with `operation`, when create_polygon would refuse
    // `vertices`.
    void check_new_polygon(absl::Span<const index_t> vertices,
                           const char* operation) const;

    // Throws, with `operation`, unless the mesh has room for that many
    // more polygons and polygon vertices.
    void check_room(std::size_t nb_polygons, std::size_t nb_slots,
                    const char* operation) const;

    SurfaceMesh<dimension>& surface_;
};
} // namespace quarn
