#pragma once

#include <array>
#include <memory>
#include <optional>
#include <utility>

#include <absl/types/span.h>

#include <quarn/basic/uuid.h>
#include <quarn/conversion/conversion_export.h>
#include <quarn/geometry/point.h>
#include <quarn/mesh/edged_curve.h>
#include <quarn/mesh/element_identifiers.h>

namespace quarn {
namespace detail {
// Creates the corners and lines of a model from a wireframe: a graph with
// coordinates whose vertices stand for unique vertices of the model and
// whose edges are the future line edges. A derived class fills the
// wireframe and says which vertices are corners; this class then creates
// one corner per corner vertex and one line per chain of wireframe edges
// between corners (or per closed loop without corner), with their meshes,
// unique-vertex registrations and corner-line boundary relationships, and
// records on the wireframe which corner and line every vertex and edge
// became.
//
// Wireframe vertices and edges are created only through the vertex map
// (unique vertex to wireframe vertex) and the edge map (sorted unique
// vertex pair to wireframe edge): a new one gets the map's size as index.
// Edge j of a line mesh runs from the line's j-th to its (j+1)-th vertex in
// the order of the chain that built it.
//
// Instantiated for Section and BRep.
template <typename Model>
class QUARN_CONVERSION_API CornersLinesBuilder {
public:
    static constexpr index_t dim = Model::dim;

    // Where a line starts: an end of a wireframe edge, and whether that
    // end is a corner.
    struct BuildLineConfig {
        EdgeVertex start;
        bool starts_at_corner;
    };

    // Creates a builder of `model` (kept by reference) with an empty
    // wireframe.
    explicit CornersLinesBuilder(Model& model);
    virtual ~CornersLinesBuilder();

    // Runs the wireframe step, the corner step and the line step.
    void build();

    // Builds a corner on every wireframe vertex without corner for which
    // is_corner() holds, in increasing order. Throws
    // QuarnConversionModelException "[CornersLinesBuilder::build_corners]
    // Model VertexIdentifier not initialized" when the model has fewer
    // unique vertices than the wireframe has vertices.
    void build_corners_step();

    // Builds the lines: first every chain leaving a corner vertex (corner
    // vertices in increasing order, their edges in the wireframe's order),
    // then every chain left, from edge end 0 of each edge in increasing
    // order.
    void build_lines_step();

    // Returns the wireframe.
    const EdgedCurve<dim>& wireframe() const;

    // Returns the wireframe vertex of a unique vertex, if any.
    std::optional<index_t> wireframe_vertex_id(index_t unique_vertex) const;

    // Tells whether a unique vertex has a wireframe vertex: a plain flag,
    // for passes that turn away the many edges off the wireframe before
    // asking for their wireframe edge.
    bool on_wireframe(index_t unique_vertex) const;

    // Returns the wireframe edge of two unique vertices, in either order,
    // if any.
    std::optional<index_t>
    wireframe_edge_id(const std::array<index_t, 2>& unique_vertices) const;

    // Returns the unique vertex a wireframe vertex stands for.
    index_t support_mesh_vertex_id(index_t wireframe_vertex) const;

    // Returns the corner built on a wireframe vertex, if any.
    std::optional<uuid> corner_uuid(index_t wireframe_vertex) const;

    // Returns the line of a wireframe edge (detail::unset_uuid() when
    // none).
    const uuid& line_uuid(index_t wireframe_edge) const;

    // Returns the index of a wireframe edge in its line's mesh.
    index_t line_edge_id(index_t wireframe_edge) const;

    // Returns the index of a wireframe vertex in the mesh of `line`.
    // Throws std::out_of_range when the line does not pass through it.
    index_t line_vertex_id(index_t wireframe_vertex, const uuid& line) const;

    // Records the corner of a wireframe vertex. The setters are const: the
    // records live in attributes reached through the wireframe.
    void declare_corner(index_t wireframe_vertex, const uuid& corner) const;

    // Forgets the corner of a wireframe vertex.
    void undeclare_corner(index_t wireframe_vertex) const;

    // Records the line of a wireframe edge and its index in the line mesh.
    void declare_line_edge(index_t wireframe_edge, const uuid& line,
                           index_t line_edge) const;

    // Builds the corner of a wireframe vertex: a corner whose mesh has one
    // point at the vertex, registered on its unique vertex. Returns false,
    // creating nothing, when the vertex already has a corner.
    bool add_corner(index_t wireframe_vertex);

    // Returns (created, wireframe vertex) of `unique_vertex`, creating it
    // at `point` when absent. Throws QuarnConversionModelException (kind 0,
    // `point` as data) when the existing vertex is elsewhere.
    std::pair<bool, index_t> find_or_create_vertex(index_t unique_vertex,
                                                   const Point<dim>& point);

    // Finds or creates the wireframe vertex, then builds its corner;
    // returns (corner created, wireframe vertex).
    std::pair<bool, index_t> find_or_create_corner(index_t unique_vertex,
                                                   const Point<dim>& point);

    // Returns (created, wireframe edge) of two unique vertices; a new edge
    // runs from the vertex of unique_vertices[0] to that of
    // unique_vertices[1].
    std::pair<bool, index_t>
    find_or_create_edge(const std::array<index_t, 2>& unique_vertices,
                        const std::array<Point<dim>, 2>& points);

    // Deletes the wireframe edges of `line` and renumbers the edge map.
    // Vertices stay, isolated ones included.
    void remove_line_edges(const uuid& line);

    // Deletes the wireframe edges of every listed line in one pass and
    // renumbers the edge map.
    void remove_lines_edges(absl::Span<const uuid> lines);

protected:
    // Fills the wireframe.
    virtual void build_wireframe_step() = 0;

    // Tells whether a wireframe vertex must carry a corner.
    virtual bool is_corner(index_t wireframe_vertex) const = 0;

    // Builds the line starting at `config.start` unless its edge already
    // has one.
    void build_line(const BuildLineConfig& config);

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};
} // namespace detail
} // namespace quarn
