#pragma once

#include <array>
#include <utility>
#include <vector>

#include <quarn/basic/index.h>
#include <quarn/mesh/element_identifiers.h>

namespace quarn {
template <index_t dimension>
class SurfaceMesh;
template <index_t dimension>
class SurfaceMeshBuilder;

namespace detail {
// The triangles of every polygon of a surface mesh, numbered for a mesh
// made of them: triangle i is the first triangle of polygon i, the other
// triangles of the polygons follow, polygon by polygon.
//
// A triangle stays as it is, repeated vertices included. A larger polygon
// is cut in its plane (its Newell plane in space): a fan from local vertex
// 0 when it is strictly convex, else ear clipping, each ear tried from
// local vertex 0 onwards; the first triangle is (0, 1, 2) for a fan and
// the first ear otherwise. Every triangle keeps the polygon's orientation.
// Quadratic in the size of a non-convex polygon, linear otherwise.
//
// Keeps a reference to the mesh, whose polygons must not change while in
// use (appending polygons is fine).
template <index_t dimension>
class SurfaceMeshTriangles {
public:
    // Triangulates every polygon of `mesh`. Throws OpenQuarnMeshException
    // (kind 0), naming `operation`, when an adjacency record names an edge
    // that does not join the same two vertices.
    SurfaceMeshTriangles(const SurfaceMesh<dimension>& mesh,
                         const char* operation);

    // Returns the first polygon of more than 3 vertices that cannot be
    // cut: it repeats a vertex, its area is below GLOBAL_EPSILON, or ear
    // clipping fails on it (no ear left, or a last triangle turning the
    // other way), as it does on most polygons crossing themselves. NO_ID
    // when none.
    index_t failed_polygon() const { return failed_polygon_; }

    // Returns the number of triangles; meaningful when no polygon failed.
    index_t nb_triangles() const {
        return static_cast<index_t>(triangles_.size());
    }

    // Returns the polygon `triangle` comes from.
    index_t source_polygon(index_t triangle) const {
        return sources_[triangle];
    }

    // Appends every triangle through `builder`, in order: triangle t
    // becomes polygon `first` + t, where `first` is the polygon count
    // before the call.
    void create_triangles(SurfaceMeshBuilder<dimension>& builder) const;

    // Gives the triangles created as polygons `first` + t the adjacency of
    // the mesh's polygons: a polygon edge adjacent to another polygon's
    // edge becomes adjacent to the triangle holding that edge. The
    // triangles of one polygon are adjacent along its diagonals.
    void set_adjacencies(SurfaceMeshBuilder<dimension>& builder,
                         index_t first) const;

private:
    const SurfaceMesh<dimension>& mesh_;
    index_t failed_polygon_{NO_ID};
    std::vector<std::array<index_t, 3>> triangles_;
    std::vector<index_t> sources_;
    // Polygon edge e of polygon p has entry first_edge_[p] + e in
    // edge_triangles_, the triangle edge lying on it, and in
    // adjacent_triangles_, the triangle across it (NO_ID on the border).
    std::vector<index_t> first_edge_;
    std::vector<PolygonEdge> edge_triangles_;
    std::vector<index_t> adjacent_triangles_;
    // Pairs of triangle edges along a diagonal.
    std::vector<std::pair<PolygonEdge, PolygonEdge>> diagonals_;
};
} // namespace detail
} // namespace quarn
