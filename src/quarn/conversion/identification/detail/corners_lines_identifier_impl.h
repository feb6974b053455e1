#pragma once

// State and steps of CornersLinesIdentifier, shared by the files of the
// identification: each step lives in its own file and takes the state.

#include <optional>
#include <vector>

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>
#include <absl/types/span.h>

#include <quarn/basic/linked_hash_map.h>
#include <quarn/conversion/identification/corners_lines_identifier.h>
#include <quarn/conversion/identification/detail/component_replacement.h>
#include <quarn/model/brep.h>
#include <quarn/model/section.h>

namespace quarn {
namespace internal {
// Membership of the components present when the reconstruction started.
using UuidSet = absl::flat_hash_set<uuid>;

// The state of a CornersLinesIdentifier.
template <typename Model>
struct CornersLinesIdentifierImpl {
    using Mappings = typename TypedModelMappings<Model>::type;

    CornersLinesIdentifierImpl(Model& model_in,
                               CornersLinesIdentifier<Model>& owner_in,
                               bool regroup)
        : model(model_in), builder(model_in), owner(owner_in),
          regroup_components(regroup) {}

    Model& model;
    ModelBuilder<Model> builder;
    // The wireframe and the corner and line steps.
    CornersLinesIdentifier<Model>& owner;
    bool regroup_components;
    Mappings mappings;
    std::optional<UniqueEdgesInventory> inventory;
    // Set once the surfaces changed after the inventory was built: the
    // surfaces around an edge come from the meshes (no inventory stored).
    bool surroundings_from_meshes{false};
};

// A piece of a line mesh: its vertices and the edges between them, in walk
// order. An open piece runs from corner to corner (vertices.size() ==
// edges.size() + 1); a closed piece is a loop no corner reaches and its
// last edge returns to its first vertex (as many vertices as edges).
struct LinePiece {
    std::vector<index_t> vertices;
    std::vector<index_t> edges;
    bool closed{false};
};

// Line mesh vertex to the corner on its unique vertex, in vertex order.
using LineCorners = LinkedHashMap<index_t, uuid>;

// Bookkeeping shared by the steps (identifier_bookkeeping.cpp).

// Returns the unique vertex of a mesh vertex of `component`; throws
// QuarnConversionModelException (kind 0) naming `operation` when it has
// none.
template <typename Model>
index_t registered_unique_vertex(const Model& model,
                                 const ComponentID& component, index_t vertex,
                                 const char* operation);

// Unique vertex to the first vertex of the new lines on it.
using NewVertexOf = absl::flat_hash_map<index_t, MeshVertex>;

// Maps every vertex without edge of `old_line`, which no piece or merged
// line carries over, to the new vertex on its unique vertex; a vertex with
// no such new vertex is dropped, with a warning.
template <typename Model>
void map_unused_vertices(CornersLinesIdentifierImpl<Model>& identifier,
                         bool old_is_initial, const Line<Model::dim>& old_line,
                         const NewVertexOf& new_vertex_of);

// Wireframe filling and corner rule (wireframe_filling.cpp).

// Returns the stored inventory; throws QuarnConversionModelException
// (kind 1) when none is stored.
template <typename Model>
const UniqueEdgesInventory& stored_unique_edges_inventory(
    const CornersLinesIdentifierImpl<Model>& identifier);

template <typename Model>
void add_corners_to_wireframe(CornersLinesIdentifierImpl<Model>& identifier);

template <typename Model>
void add_line_to_wireframe(CornersLinesIdentifierImpl<Model>& identifier,
                           const uuid& line);

template <typename Model>
void add_surface_boundaries_to_wireframe(
    CornersLinesIdentifierImpl<Model>& identifier);

template <typename Model>
bool should_be_corner(const CornersLinesIdentifierImpl<Model>& identifier,
                      index_t wireframe_vertex);

template <typename Model>
SurfacesAroundEdge
surfaces_around_edge(const CornersLinesIdentifierImpl<Model>& identifier,
                     index_t wireframe_edge);

template <typename Model>
void update_wireframe_edges(CornersLinesIdentifierImpl<Model>& identifier,
                            const uuid& line);

// Corner merging (corner_merging.cpp): replaces every group of corners on
// one unique vertex by one corner.
template <typename Model>
void merge_corners_on_same_unique_vertex(
    CornersLinesIdentifierImpl<Model>& identifier,
    const UuidSet& initial_corners);

// Line splitting (line_splitting.cpp).

template <typename Model>
void split_lines_by_corners(CornersLinesIdentifierImpl<Model>& identifier,
                            const UuidSet& initial_lines,
                            absl::Span<const uuid> lines);

template <typename Model>
void repair_line_corner_relationships(
    CornersLinesIdentifierImpl<Model>& identifier);

// Returns the pieces of a line mesh between the vertices of `corners`: for
// each corner vertex in map order, each of its edges not yet walked starts
// an open piece, which runs on until a corner vertex; the edges left form
// closed pieces. No edge is walked twice; vertices without edges belong to
// no piece. Throws QuarnConversionModelException (kind 1) when a walk stops
// on a vertex that is no corner (determine_line_splits.cpp).
template <index_t dimension>
std::vector<LinePiece> determine_line_splits(const EdgedCurve<dimension>& mesh,
                                             const LineCorners& corners);

// Line merging (line_merging.cpp, line_closing.cpp, duplicated_lines.cpp).

template <typename Model>
void merge_lines_not_bounded_by_corners(
    CornersLinesIdentifierImpl<Model>& identifier,
    const UuidSet& initial_lines);

// Makes the corners bounding `old_lines` boundaries of `new_line`. Throws
// QuarnConversionModelException (kind 1) for more than two corners or a
// corner bounding them more than twice.
template <typename Model>
void transfer_corner_line_relationships(
    CornersLinesIdentifierImpl<Model>& identifier, const uuid& new_line,
    absl::Span<const uuid> old_lines);

// Welds the mesh vertices of `line` that lie on one unique vertex, unless
// the line already has as many vertices as edges.
template <typename Model>
void merge_close_line_without_corner(
    CornersLinesIdentifierImpl<Model>& identifier, const UuidSet& initial_lines,
    const uuid& line);

template <typename Model>
void remove_duplicated_lines(CornersLinesIdentifierImpl<Model>& identifier,
                             const UuidSet& initial_lines);
} // namespace internal
} // namespace quarn
