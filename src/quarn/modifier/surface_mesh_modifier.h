#pragma once

#include <array>
#include <memory>
#include <utility>
#include <vector>

#include <quarn/basic/index.h>
#include <quarn/geometry/point.h>
#include <quarn/mesh/element_identifiers.h>
#include <quarn/modifier/modifier_export.h>

namespace quarn {
template <index_t dimension>
class SurfaceMesh;
template <index_t dimension>
class SurfaceMeshBuilder;

// What one split of a surface mesh did.
struct SplitPolygonEdgeInfo {
    // The vertex the split added.
    index_t new_vertex{NO_ID};
    // Each new polygon with the polygon it replaces (inactive until
    // clean()), in creation order.
    std::vector<std::pair<index_t, index_t>> polygons;
};

// Splits polygons of a surface mesh without renumbering anything until
// clean(): new polygons get fresh indices, replaced ones stay in the mesh,
// reported inactive. Splits may hit polygons created by earlier splits.
// Adjacency is kept right around every split (two active polygon edges on
// the same vertex pair are adjacent when no third one is).
//
// An edge split replaces every active polygon with an edge on the vertex
// pair: a triangle (x, y, z) split on (x, y) becomes (x, new, z) and
// (new, y, z); a larger polygon gets the new vertex inserted between x and
// y. A polygon split replaces polygon (v0 ... vn-1) by the triangles
// (vi, vi+1, new). New polygons copy the replaced polygon's attributes.
template <index_t dimension>
class QUARN_MODIFIER_API SurfaceMeshModifier {
public:
    // Old-to-new tables of clean(), NO_ID for deleted items.
    struct CleanInfo {
        std::vector<index_t> vertices;
        std::vector<index_t> polygons;
    };

    // Keeps references to both; they must outlive the modifier.
    SurfaceMeshModifier(const SurfaceMesh<dimension>& mesh,
                        SurfaceMeshBuilder<dimension>& builder);
    ~SurfaceMeshModifier();
    SurfaceMeshModifier(SurfaceMeshModifier&&) noexcept;

    // Adds a vertex at `point` and splits the active polygons on the
    // vertex pair of `polygon_edge` there. The vertex's attributes are
    // interpolated along the edge (see
    // AttributeManager::interpolate_attribute_value). Throws
    // OpenQuarnMeshException (kind 0) when the polygon edge is out of range
    // or its polygon inactive. `point` need not lie on the edge.
    SplitPolygonEdgeInfo split_edge(const PolygonEdge& polygon_edge,
                                    const Point<dimension>& point);

    // Splits the active polygons having an edge on `vertices` (either
    // order) at the existing vertex `new_vertex`. Returns an info without
    // polygons when none is active on that pair.
    SplitPolygonEdgeInfo split_edge(const std::array<index_t, 2>& vertices,
                                    index_t new_vertex);

    // Adds a vertex at `point` (attributes interpolated with barycentric
    // weights for a triangle, equal weights otherwise) and splits active
    // `polygon` around it.
    SplitPolygonEdgeInfo split_polygon(index_t polygon,
                                       const Point<dimension>& point);

    // Splits active `polygon` around the existing vertex `new_vertex`.
    SplitPolygonEdgeInfo split_polygon(index_t polygon, index_t new_vertex);

    // Tells whether `polygon` has not been replaced by a split.
    bool is_polygon_active(index_t polygon) const;

    // Tells whether some polygon is waiting for clean().
    bool has_inactive_polygons() const;

    // Deletes the inactive polygons (vertices stay: the vertex table is the
    // identity) and returns the tables.
    CleanInfo clean();

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};
} // namespace quarn
