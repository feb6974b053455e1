#pragma once

#include <memory>
#include <type_traits>
#include <vector>

#include <quarn/basic/linked_hash_map.h>
#include <quarn/basic/uuid.h>
#include <quarn/geometry/point.h>
#include <quarn/mesh/element_identifiers.h>
#include <quarn/modifier/graph_modifier.h>
#include <quarn/modifier/modifier_export.h>
#include <quarn/modifier/solid_mesh_modifier.h>
#include <quarn/modifier/surface_mesh_modifier.h>

namespace quarn {
class BRep;
class BRepBuilder;
class Section;
class SectionBuilder;
template <index_t dimension>
class Line;
template <index_t dimension>
class Surface;

// What one split of a model did, per component uuid in the order the
// components were reached. Lookups of an absent component throw
// std::out_of_range.
template <index_t dimension>
struct ModelSplitPolygonEdgeInfo {
    // The unique vertex created for the new point.
    index_t unique_vertex{NO_ID};
    // The line edge splits.
    LinkedHashMap<uuid, std::vector<GraphModifier::SplitEdgeInfo>> lines;
    // The surface splits: new surface vertex and (new, replaced) polygons.
    LinkedHashMap<uuid, std::vector<SplitPolygonEdgeInfo>> surfaces;
    // The block splits (BRep only).
    LinkedHashMap<uuid, std::vector<SplitSolidInfo>> blocks;
};

// Splits model elements at a point in every component sharing them,
// keeping the model conformal and its unique vertices consistent:
// - every split creates exactly one unique vertex, appended, on which all
//   the new mesh vertices are registered;
// - a component mesh gets one new vertex (appended) per distinct mesh edge
//   split, normally exactly one; its attributes are interpolated (see
//   AttributeManager::interpolate_attribute_value);
// - nothing is renumbered before clean(): new edges, polygons and
//   polyhedra get fresh indices and the replaced ones stay, inactive;
// - splits may hit elements created by earlier splits.
// The components sharing an element are found through the unique vertices:
// lines, surfaces and, in a BRep, blocks (see SurfaceMeshModifier and
// SolidMeshModifier for how each mesh is split). The point need not lie on
// the element: the caller decides.
template <typename Model>
class QUARN_MODIFIER_API GeometricModifier {
public:
    static constexpr index_t dim = Model::dim;
    using Builder = std::conditional_t<dim == 3, BRepBuilder, SectionBuilder>;
    using SplitInfo = ModelSplitPolygonEdgeInfo<dim>;

    // Old-to-new tables per component touched since the last clean(),
    // in the order components were first split; NO_ID for deleted items.
    struct CleanTables {
        LinkedHashMap<uuid, std::vector<index_t>> lines;
        LinkedHashMap<uuid, std::vector<index_t>> surfaces;
        LinkedHashMap<uuid, std::vector<index_t>> blocks;
    };
    using CleanVerticesMappings = CleanTables;
    using CleanElementsMappings = CleanTables;
    struct CleanMappings {
        CleanVerticesMappings vertices;
        CleanElementsMappings elements;
    };

    // Keeps references to both; they must outlive the modifier.
    GeometricModifier(Model& model, Builder& builder);
    ~GeometricModifier();

    // Splits `edge` of `line`, and every element sharing it, at `point`.
    // Throws OpenQuarnModelException (kind 0) when the edge is inactive or
    // a vertex has no unique vertex, and the mesh exceptions on bad
    // indices.
    SplitInfo split_edge(const Line<dim>& line, index_t edge,
                         const Point<dim>& point);

    // Splits the edge of `surface` at `polygon_edge`, and every element
    // sharing it, at `point`. Throws like the line form.
    SplitInfo split_edge(const Surface<dim>& surface,
                         const PolygonEdge& polygon_edge,
                         const Point<dim>& point);

    // Splits `polygon` of `surface` around a new vertex at `point` (a
    // triangle becomes three), and every surface polygon and block facet
    // on the same unique vertices. Throws like the line form.
    SplitInfo split_triangle(const Surface<dim>& surface, index_t polygon,
                             const Point<dim>& point);

    // Tells whether `polygon` of `surface` has not been replaced by a
    // split.
    bool is_triangle_active(const Surface<dim>& surface, index_t polygon) const;

    // Tells whether `edge` of `line` has not been replaced by a split.
    bool is_edge_active(const Line<dim>& line, index_t edge) const;

    // Deletes every replaced element and returns the tables. Vertices are
    // never deleted (identity vertex tables), so registrations stay valid.
    CleanMappings clean();

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

using BRepGeometricModifier = GeometricModifier<BRep>;
using SectionGeometricModifier = GeometricModifier<Section>;
} // namespace quarn
