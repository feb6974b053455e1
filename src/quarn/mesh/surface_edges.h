#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include <quarn/basic/index.h>
#include <quarn/mesh/mesh_export.h>

namespace quarn {
class AttributeManager;
template <index_t dimension>
class SurfaceMesh;
template <index_t dimension>
class SurfaceMeshBuilder;
namespace detail {
class SurfacePolygons;
} // namespace detail

// The edge list of a surface mesh (SurfaceMesh::enable_edges): one edge per
// distinct pair of vertices joined by a polygon edge, in either
// orientation.
//
// Numbering, which callers may keep and pass around:
// - enable_edges numbers the edges by first appearance, walking the
//   polygons by increasing index and their local edges in order; each edge
//   keeps its two vertices in the orientation of that first polygon edge;
// - a new polygon appends the edges it brings, in its local edge order;
// - SurfaceMeshBuilder::set_polygon_vertex appends the edges it brings the
//   same way; an edge no polygon edge joins any more stays listed, still
//   found by its vertices (is_edge_isolated tells it), so that indices do
//   not move during edits; it is used again if a polygon edge joins its
//   vertices again;
// - SurfaceMeshBuilder::delete_polygons and
//   VertexSetBuilder::delete_isolated_vertices remove every edge no
//   polygon edge joins and renumber the others keeping their relative
//   order; the edge attributes follow;
// - vertex renumbering renumbers the stored vertices;
// - a clone of the mesh keeps the list and its numbering.
//
// A polygon edge from a vertex to itself (a repeated vertex) gives an edge
// whose two ends are that vertex.
//
// Const queries may run concurrently.
class QUARN_MESH_API SurfaceEdges {
public:
    ~SurfaceEdges();
    SurfaceEdges(const SurfaceEdges&) = delete;
    SurfaceEdges& operator=(const SurfaceEdges&) = delete;

    // Returns the number of edges.
    index_t nb_edges() const;

    // Returns the two vertices of `edge`. Throws OpenQuarnMeshException
    // (kind 0) when `edge` is out of range.
    const std::array<index_t, 2>& edge_vertices(index_t edge) const;

    // Returns the edge joining the two vertices in either order; empty when
    // none. Throws OpenQuarnMeshException (kind 0) when a vertex is out of
    // range. Costs the number of polygons around vertices[0] times their
    // size.
    std::optional<index_t>
    edge_from_vertices(const std::array<index_t, 2>& vertices) const;

    // Tells whether no polygon edge joins the vertices of `edge` any more.
    // Throws OpenQuarnMeshException (kind 0) when `edge` is out of range.
    bool is_edge_isolated(index_t edge) const;

    // Returns the manager of the edge attributes.
    AttributeManager& edge_attribute_manager() const;

private:
    template <index_t dimension>
    friend class SurfaceMesh;
    template <index_t dimension>
    friend class SurfaceMeshBuilder;

    // Builds the list of the polygons, kept by reference.
    explicit SurfaceEdges(const detail::SurfacePolygons& polygons);

    // Copies `other`, now following `polygons` (a copy of its polygons).
    SurfaceEdges(const SurfaceEdges& other,
                 const detail::SurfacePolygons& polygons);

    // Numbers the edges of the polygon just appended.
    void add_polygon(index_t polygon);

    // Releases the edge of the polygon edge of `slot`, about to change.
    void detach_polygon_edge(index_t slot);

    // Gives the polygon edge of `slot`, now joining `vertices`, its edge.
    void attach_polygon_edge(index_t slot,
                             const std::array<index_t, 2>& vertices);

    // Drops the edges of the flagged polygons, before the polygons go, and
    // removes the unused edges.
    void delete_polygons(const std::vector<bool>& to_delete);

    // Follows the polygons moved by SurfacePolygons::permute_polygons,
    // given the old slot of every new slot.
    void permute_slots(const std::vector<index_t>& slot_sources);

    // Removes the unused edges, then renumbers the vertices.
    void renumber_vertices(const std::vector<index_t>& old2new);

    class Impl;
    std::unique_ptr<Impl> impl_;
};
} // namespace quarn
