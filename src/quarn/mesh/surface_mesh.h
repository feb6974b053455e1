#pragma once

#include <array>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

#include <absl/container/inlined_vector.h>

#include <quarn/geometry/vector.h>
#include <quarn/mesh/element_identifiers.h>
#include <quarn/mesh/mesh_points.h>
#include <quarn/mesh/surface_polygon_tables.h>
#include <quarn/mesh/vertex_set.h>

namespace quarn {
class SurfaceEdges;
template <index_t dimension>
class SurfaceMeshBuilder;
namespace detail {
class SurfacePolygons;
} // namespace detail

// The vertices of one polygon, in order.
using PolygonVertices = absl::InlinedVector<index_t, 4>;

// Polygons on vertices with points: the common part of PolygonalSurface
// and TriangulatedSurface.
//
// Polygon edge e of a polygon of n vertices runs from local vertex e to
// local vertex (e + 1) mod n. Adjacency is stored per polygon edge, one
// side at a time: each side reports its own state, and a polygon edge is
// on the border exactly when it has no adjacent polygon. A polygon may
// repeat a vertex; it is then degenerate. Polygons have 3 to 255
// vertices.
//
// Every query checks its indices and throws OpenQuarnMeshException
// (kind 0) naming the index when one is out of range. Const queries may
// run concurrently: none fills a cache.
template <index_t dimension>
class QUARN_MESH_API SurfaceMesh : public VertexSet,
                                   public MeshPoints<dimension> {
public:
    ~SurfaceMesh() override;

    // Returns a new empty mesh of the default PolygonalSurface
    // implementation, which takes polygons of any size.
    static std::unique_ptr<SurfaceMesh> create();

    // Returns a new empty mesh of implementation `impl`; throws
    // OpenQuarnMeshException (kind 0) when unknown or not a surface mesh.
    static std::unique_ptr<SurfaceMesh> create(const MeshImpl& impl);

    // Returns a deep copy (see VertexSet::clone_vertex_set), the edge list
    // included when enabled, with the same numbering.
    std::unique_ptr<SurfaceMesh> clone() const;

    // Returns the number of polygons.
    index_t nb_polygons() const;

    // Returns the number of vertices of `polygon`.
    index_t nb_polygon_vertices(index_t polygon) const;

    // Returns the mesh vertex at a local vertex of a polygon.
    index_t polygon_vertex(const PolygonVertex& polygon_vertex) const;

    // Returns the vertices of `polygon` in order.
    PolygonVertices polygon_vertices(index_t polygon) const;

    // Returns the number of edges of `polygon` (its number of vertices).
    index_t nb_polygon_edges(index_t polygon) const;

    // Returns end `vertex` (0 or 1) of a polygon edge.
    index_t polygon_edge_vertex(const PolygonEdge& polygon_edge,
                                local_index_t vertex) const;

    // Returns the two vertices of a polygon edge, in polygon order.
    std::array<index_t, 2>
    polygon_edge_vertices(const PolygonEdge& polygon_edge) const;

    // Returns the polygon across a polygon edge; empty on the border.
    std::optional<index_t>
    polygon_adjacent(const PolygonEdge& polygon_edge) const;

    // Returns the edge of the adjacent polygon across a polygon edge,
    // recorded when the adjacency was set; empty on the border.
    std::optional<PolygonEdge>
    polygon_adjacent_edge(const PolygonEdge& polygon_edge) const;

    // Tells whether a polygon edge has no adjacent polygon.
    bool is_edge_on_border(const PolygonEdge& polygon_edge) const;

    // Returns the edges of `polygon` on the border, in local order.
    std::vector<PolygonEdge> polygon_edges_on_border(index_t polygon) const;

    // Tells whether `vertex` ends a polygon edge on the border.
    bool is_vertex_on_border(index_t vertex) const;

    // Returns every polygon containing `vertex`, whatever the adjacency,
    // by increasing polygon index, with the first local position of
    // `vertex` in each.
    std::vector<PolygonVertex> polygons_around_vertex(index_t vertex) const;

    // Returns every polygon edge joining `v0` and `v1` in either
    // orientation, by increasing polygon then local edge.
    std::vector<PolygonEdge> polygons_from_edge_vertices(index_t v0,
                                                         index_t v1) const;

    // Returns the first of polygons_from_edge_vertices(v0, v1); empty when
    // none.
    std::optional<PolygonEdge> polygon_edge_from_vertices(index_t v0,
                                                          index_t v1) const;

    // Returns the mean of the points of the polygon's vertices.
    Point<dimension> polygon_barycenter(index_t polygon) const;

    // Returns the middle of a polygon edge.
    Point<dimension> edge_barycenter(const PolygonEdge& polygon_edge) const;

    // Returns the area of `polygon`: the shoelace area in the plane, the
    // length of half its Newell vector in space (the projected area of a
    // non-planar polygon).
    double polygon_area(index_t polygon) const;

    // Tells whether `polygon` is degenerate: it repeats a vertex, or its
    // area is negligible against its longest side (is_polygon_degenerate:
    // independent of units and placement).
    bool is_polygon_degenerated(index_t polygon) const;

    // Returns the unit Newell normal of `polygon`, oriented by the
    // right-hand rule on its vertex order; empty when the polygon is
    // degenerate (quarn::polygon_normal). Surfaces of space only.
    template <index_t d = dimension, typename = std::enable_if_t<d == 3>>
    std::optional<Vector<3>> polygon_normal(index_t polygon) const;

    // Returns the polygon tables as stored, unchecked, for passes over the
    // whole mesh (see SurfacePolygonTables); valid until the next edit.
    SurfacePolygonTables polygon_tables() const;

    // Tells whether the polygons around each vertex are known to form a
    // single fan (a group connected through adjacency across the edges
    // containing the vertex): a fan search marked it so (see
    // SurfaceMeshBuilder::mark_single_vertex_fans) and no edit since could
    // change it. False means unknown.
    bool single_vertex_fans_known() const;

    // Tells whether adjacent polygons are known to run their shared edges
    // in opposite directions: an orientation repair marked it so (see
    // SurfaceMeshBuilder::mark_consistent_polygon_orientations) and no
    // edit since could change it. False means unknown.
    bool consistent_polygon_orientations_known() const;

    // Returns the manager of the polygon attributes.
    AttributeManager& polygon_attribute_manager() const {
        return polygon_attributes_;
    }

    // Tells whether no polygon uses `vertex`.
    bool is_vertex_isolated(index_t vertex) const override;

    // Tells whether the edge list is kept.
    bool are_edges_enabled() const { return edges_ != nullptr; }

    // Builds the edge list (see SurfaceEdges for its numbering) and keeps
    // it in step with every later change; does nothing when enabled.
    void enable_edges();

    // Drops the edge list and its attributes.
    void disable_edges();

    // Returns the edge list. Throws OpenQuarnMeshException (kind 0) when it
    // is not enabled.
    const SurfaceEdges& edges() const;

    // Throws OpenQuarnMeshException (kind 0) naming `operation` unless
    // `polygon` is a polygon of this mesh.
    void check_polygon(index_t polygon, const char* operation) const;

    // Throws OpenQuarnMeshException (kind 0) naming `operation` unless the
    // polygon exists and has the local edge.
    void check_polygon_edge(const PolygonEdge& polygon_edge,
                            const char* operation) const;

protected:
    SurfaceMesh();

    // Copies everything of `other` into this empty mesh.
    void copy_surface_mesh(const SurfaceMesh& other);

private:
    friend class SurfaceMeshBuilder<dimension>;

    // Moves polygon vertices, incidence lists, edges and points of vertex
    // i to old2new[i] (NO_ID: dropped, used by no polygon).
    void renumber_vertices(const std::vector<index_t>& old2new);

    // Returns the vertex count every polygon must have; 0 when free.
    virtual index_t fixed_polygon_size() const { return 0; }

    // Returns the storage slot of a checked polygon edge.
    index_t slot(const PolygonEdge& polygon_edge, const char* operation) const;

    void on_vertices_created(index_t count) override;
    void on_vertices_deleted(const std::vector<bool>& to_delete,
                             const std::vector<index_t>& old2new) override;

    std::unique_ptr<detail::SurfacePolygons> polygons_;
    mutable AttributeManager polygon_attributes_;
    std::unique_ptr<SurfaceEdges> edges_;
};

using SurfaceMesh2D = SurfaceMesh<2>;
using SurfaceMesh3D = SurfaceMesh<3>;
} // namespace quarn
