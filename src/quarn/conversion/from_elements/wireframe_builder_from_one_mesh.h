#pragma once

#include <array>
#include <memory>
#include <vector>

#include <absl/container/flat_hash_map.h>
#include <absl/types/span.h>

#include <quarn/basic/model_meshes_mapping.h>
#include <quarn/conversion/identification/corners_lines_builder.h>
#include <quarn/modifier/geometric_modifier.h>

namespace quarn {
template <index_t dimension>
class SurfaceMesh;

namespace detail {
// One split of a line made of a single edge, done by build_surfaces().
template <index_t dimension>
struct SingleEdgeLineSplit {
    // The unique vertices of the split edge, in the edge's order.
    std::array<index_t, 2> unique_vertices;
    // Where the edge was split: its barycenter.
    Point<dimension> point;
    // What the geometric modifier did.
    ModelSplitPolygonEdgeInfo<dimension> split;
};

// Builds the corners, lines and surfaces of a new model from one input mesh
// whose vertices are the model's unique vertices: the constructor creates
// one unique vertex per input vertex, so unique vertex i is input vertex i.
// Corners come from listed input vertices, lines from listed edges of the
// input mesh's edge list (which must be enabled), surfaces from a surface
// mesh given to build_surfaces(). The element mapping ties every listed
// element to what it became.
//
// Instantiated for <BRep, SolidMesh<3>> and <Section, SurfaceMesh<2>>.
template <typename Model, typename Mesh>
class QUARN_CONVERSION_API WireframeBuilderFromOneMesh
    : public CornersLinesBuilder<Model> {
public:
    static constexpr index_t dim = Model::dim;
    using VertexMap = absl::flat_hash_map<index_t, index_t>;

    // Keeps references to both; the mesh must outlive the builder.
    WireframeBuilderFromOneMesh(Model& model, const Mesh& mesh);
    ~WireframeBuilderFromOneMesh() override;

    // Adds input vertices to the corner list (kept sorted, without
    // repetition). Throws QuarnConversionModelException (kind 0) naming
    // the first index out of range, before changing anything.
    void add_corner_vertices(absl::Span<const index_t> vertices);

    // Adds edges of the input mesh's edge list to the line list (kept
    // sorted, without repetition). Throws like add_corner_vertices.
    void add_line_edges(absl::Span<const index_t> edges);

    // Returns the corner list.
    const std::vector<index_t>& corner_vertices() const;

    // Returns the line list.
    const std::vector<index_t>& line_edges() const;

    // Fills the corner part (input vertex to (corner, 0)) and the line part
    // (input edge to (line, line edge)) of the element mapping.
    void update_corner_line_mappings();

    // Creates one surface per group of connected polygons of
    // `surface_mesh` (same implementation), with its polygons, its
    // unique-vertex registrations through `vertex_map` (surface mesh vertex
    // to unique vertex; a missing vertex raises std::out_of_range), its
    // relations to corners and lines, and maps indices[i] to the polygon
    // made from polygon i. Linear in the size of `surface_mesh`, whatever
    // its number of groups.
    void build_surfaces_without_split(const SurfaceMesh<dim>& surface_mesh,
                                      const VertexMap& vertex_map,
                                      absl::Span<const index_t> indices);

    // The same with the unique vertex of surface mesh vertex v given by
    // unique_vertices[v] (a table as long as the surface mesh's vertices
    // spares the hash lookups; a shorter one raises std::out_of_range).
    void build_surfaces_without_split(const SurfaceMesh<dim>& surface_mesh,
                                      absl::Span<const index_t> unique_vertices,
                                      absl::Span<const index_t> indices);

    // Does build_surfaces_without_split(), then splits at its barycenter
    // every line made of one edge that lies in a surface and whose ends
    // touch no other line. Returns the splits in order.
    std::vector<SingleEdgeLineSplit<dim>> build_surfaces(
        const SurfaceMesh<dim>& surface_mesh, const VertexMap& vertex_map,
        absl::Span<const index_t> indices, GeometricModifier<Model>& modifier);

    // The same with a vertex table (see build_surfaces_without_split).
    std::vector<SingleEdgeLineSplit<dim>>
    build_surfaces(const SurfaceMesh<dim>& surface_mesh,
                   absl::Span<const index_t> unique_vertices,
                   absl::Span<const index_t> indices,
                   GeometricModifier<Model>& modifier);

    // Returns a copy of the element mapping.
    ModelMeshesElementMapping<index_t> mappings() const;

    // Moves the element mapping out, leaving the builder's empty: the
    // drivers read it once, at the end.
    ModelMeshesElementMapping<index_t> take_mappings();

protected:
    // Creates the wireframe vertex and corner of every listed vertex, then
    // the wireframe edge of every listed edge (wireframe edge k for the
    // k-th listed edge).
    void build_wireframe_step() override;

    // A listed corner vertex, or a wireframe vertex without exactly two
    // wireframe edges.
    bool is_corner(index_t wireframe_vertex) const override;

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};
} // namespace detail
} // namespace quarn
