#pragma once

// State and steps of the surface identification (identify_surfaces),
// shared by its files: each step lives in its own file and takes the
// state.

#include <array>
#include <optional>
#include <vector>

#include <absl/container/flat_hash_set.h>
#include <absl/types/span.h>

#include <quarn/basic/detail/vertex_cycle.h>
#include <quarn/basic/generic_mapping.h>
#include <quarn/basic/mesh_element.h>
#include <quarn/basic/uuid.h>
#include <quarn/conversion/identification/corners_lines_builder.h>
#include <quarn/mesh/surface_mesh.h>
#include <quarn/mesh/surface_polygon_tables.h>
#include <quarn/model/detail/model_traits.h>

namespace quarn {
namespace internal {
// What every step reads and updates.
template <typename Model>
struct SurfaceIdentificationState {
    static constexpr index_t dim = Model::dim;

    // Returns whether `surface` existed when the reconstruction started.
    bool is_initial(const uuid& surface) const {
        return initial_surfaces.contains(surface);
    }

    // Returns the line carried by the edge joining two unique vertices, if
    // any.
    std::optional<uuid> line_on(const std::array<index_t, 2>& edge) const;

    // The model is read here and changed through the builder.
    const Model& model;
    ModelBuilder<Model>& builder;
    // Its wireframe tells which unique edges carry which line.
    const detail::CornersLinesBuilder<Model>& corners_lines;
    // The "Surface" component mapping and the surface mesh mappings.
    GenericMapping<uuid>& surface_mapping;
    GenericMapping<MeshVertex>& vertex_mapping;
    GenericMapping<MeshElement>& element_mapping;
    // The surfaces present when the reconstruction started.
    absl::flat_hash_set<uuid> initial_surfaces;
    bool regroup_components;
};

// A polygon seen through its vertices (or their unique vertices), equal
// for the same cycle in either direction.
using PolygonCycle = ::quarn::detail::VertexCycle<PolygonVertices>;

// Returns the cycle of the unique vertices of a polygon, `uniques` giving
// the unique vertex of every mesh vertex; `tables` are the mesh's, for
// passes over every polygon.
inline PolygonCycle unique_cycle(const SurfacePolygonTables& tables,
                                 const std::vector<index_t>& uniques,
                                 index_t polygon) {
    PolygonVertices vertices;
    for (const auto vertex : tables.polygon_vertices(polygon)) {
        vertices.push_back(uniques[vertex]);
    }
    return PolygonCycle{std::move(vertices)};
}

template <index_t dimension>
PolygonCycle unique_cycle(const SurfaceMesh<dimension>& mesh,
                          const std::vector<index_t>& uniques,
                          index_t polygon) {
    return unique_cycle(mesh.polygon_tables(), uniques, polygon);
}

// Returns the unique vertex of every vertex of `surface`'s mesh (NO_ID
// when none), one entry per mesh vertex.
template <typename Model>
std::vector<index_t>
surface_unique_vertices(const Model& model, const Surface<Model::dim>& surface);

// Steps and helpers on the line-surface relationships
// (surface_line_relationships.cpp).

// A polygon edge of a surface that carries a line.
struct LinePolygonEdge {
    PolygonEdge polygon_edge;
    uuid line;
};

// The polygon edges of one surface that carry a line, by polygon then
// local edge: few on a large surface, listed once and handed to the steps
// below instead of each walking every polygon edge again.
using LinePolygonEdges = std::vector<LinePolygonEdge>;

// Returns the polygon edges of `surface` that carry a line.
template <typename Model>
LinePolygonEdges
polygon_edges_on_lines(const SurfaceIdentificationState<Model>& state,
                       const Surface<Model::dim>& surface);

// Records the lines along `surface` as its boundaries (the surface on one
// side) or internal lines (both sides, or not on its mesh border); throws
// when a line is both, after the debug save. `on_lines` are the polygon
// edges of `surface` that carry a line.
template <typename Model>
void add_line_surface_relationships(SurfaceIdentificationState<Model>& state,
                                    const Surface<Model::dim>& surface,
                                    const LinePolygonEdges& on_lines);

// Gives `new_surface` the boundary and internal lines of `old_surfaces`,
// each as boundary when it runs along one border edge of the new mesh, as
// internal line otherwise.
template <typename Model>
void transfer_line_surface_relationships(
    SurfaceIdentificationState<Model>& state,
    const Surface<Model::dim>& new_surface,
    absl::Span<const uuid> old_surfaces);

// Unsets the adjacency, on both sides, of every polygon edge of `surface`
// that carries a line.
template <typename Model>
void unset_adjacency_on_lines(SurfaceIdentificationState<Model>& state,
                              const Surface<Model::dim>& surface);

// The same, `on_lines` being the polygon edges of `surface` that carry a
// line.
template <typename Model>
void unset_adjacency_on_lines(SurfaceIdentificationState<Model>& state,
                              const Surface<Model::dim>& surface,
                              const LinePolygonEdges& on_lines);

// Helpers on replaced surfaces (surface_replacement.cpp).

// Repairs the non-manifold vertices of a new surface and gives each copy
// the inputs of the vertex it comes from.
template <typename Model>
void repair_new_surface_vertices(SurfaceIdentificationState<Model>& state,
                                 const Surface<Model::dim>& surface);

// Erases the mesh mapping outputs of `surface` and removes it.
template <typename Model>
void remove_replaced_surface(SurfaceIdentificationState<Model>& state,
                             const uuid& surface);

// The steps, in the order identify_surfaces runs them.

// Records the line-surface relationships of every surface, unsets the
// adjacency across lines, and replaces every surface whose mesh falls into
// several connected parts by one surface per part (surface_parts.cpp).
template <typename Model>
void split_surfaces_into_connected_parts(
    SurfaceIdentificationState<Model>& state);

// Replaces every group of surfaces on the same unique vertices and
// polygons by one copy of its first surface (surface_fusion.cpp).
template <typename Model>
void fuse_duplicated_surfaces(SurfaceIdentificationState<Model>& state);

// Unsets, on their own side only, the adjacency of the polygons whose
// unique vertices another polygon repeats, so that their edges read as
// border edges (surface_regrouping.cpp, as the two steps below).
template <typename Model>
void detach_repeated_polygons(SurfaceIdentificationState<Model>& state);

// Returns the groups of surfaces joined by border edges that carry no
// line, every surface met on such an edge in exactly one group, in the
// order of their first surface's discovery.
template <typename Model>
std::vector<std::vector<uuid>> group_surfaces_from_common_polygon_edges(
    SurfaceIdentificationState<Model>& state);

// Replaces each group by one surface with the merged mesh.
template <typename Model>
void merge_surface_groups(SurfaceIdentificationState<Model>& state,
                          const std::vector<std::vector<uuid>>& groups);

// surface_merged_mesh.cpp: fills the empty mesh of `new_surface` with the
// polygons of `group`, one vertex per unique vertex and one polygon per
// vertex cycle, then repairs it.
template <typename Model>
void create_polygonal_merged_mesh(SurfaceIdentificationState<Model>& state,
                                  const Surface<Model::dim>& new_surface,
                                  absl::Span<const uuid> group);
} // namespace internal
} // namespace quarn
