/*
 * Makes a triangle-only copy of a surface mesh. A mesh that is already a TriangulatedSurface is
 * cloned with a new uuid and none of the checks below. Any other mesh is refused (empty result,
 * debug log) when a polygon repeats a vertex or cannot be cut, and an isolated edge throws. The
 * copy then receives vertices and their attributes, one seed triangle per source edge so that
 * edges are created in source order, and the cut triangles with their adjacency. Finally the seeds
 * are deleted and edge and polygon attributes are carried over.
 */
#include <quarn/mesh/triangulated_surface_conversion.h>

#include <algorithm>
#include <utility>
#include <vector>

#include <quarn/basic/concat.h>
#include <quarn/basic/logger.h>
#include <quarn/basic/openquarn_exception.h>
#include <quarn/basic/uuid.h>
#include <quarn/mesh/detail/mesh_conversions_attributes.h>
#include <quarn/mesh/detail/triangulate_surface_mesh_triangles.h>
#include <quarn/mesh/surface_edges.h>
#include <quarn/mesh/triangulated_surface.h>
#include <quarn/mesh/triangulated_surface_builder.h>

namespace {
using quarn::index_t;

// Prefixes every log line and exception message here and names the operation for the triangulation
// pass.
constexpr auto OPERATION = "convert_surface_mesh_into_triangulated_surface";

template <index_t dimension>
bool repeats_vertex(const quarn::SurfaceMesh<dimension>& mesh,
                    index_t polygon) {
    // The vertices are sorted in this local copy, so the mesh itself is untouched.
    auto vertices = mesh.polygon_vertices(polygon);
    std::sort(vertices.begin(), vertices.end());
    // After sorting, any repeat sits next to its twin: {0, 1, 1, 2} gives the pair 1, 1.
    return std::adjacent_find(vertices.begin(), vertices.end()) !=
           vertices.end();
}

// Deleting the seeds keeps only edges used by a remaining triangle, so an edge no polygon uses
// would vanish and shift later indices.
void check_no_isolated_edge(const quarn::SurfaceEdges& edges) {
    for (index_t edge = 0; edge < edges.nb_edges(); ++edge) {
        if (edges.is_edge_isolated(edge)) {
            const auto& ends = edges.edge_vertices(edge);
            throw quarn::OpenQuarnMeshException(
                {}, quarn::ExceptionKind::INVALID_INPUT,
                quarn::concat("[", OPERATION, "] Edge ", edge,
                              " of the edge list (vertices ", ends[0], " ",
                              ends[1],
                              ") joins no polygon: a copy cannot keep its "
                              "index"));
        }
    }
}

// Gives the copy the edges of `edges` first, with their numbering and
// vertex order: one triangle (a, b, b) per edge (a, b), in order. Each
// seed also brings the edge (b, b), which no real triangle uses (no
// polygon repeats a vertex), so deleting the seeds later removes those
// and renumbers the rest in their relative order. Returns the number of
// seeds.
template <index_t dimension>
index_t seed_edges(const quarn::SurfaceEdges& edges,
                   quarn::SurfaceMeshBuilder<dimension>& builder) {
    for (index_t edge = 0; edge < edges.nb_edges(); ++edge) {
        const auto& ends = edges.edge_vertices(edge);
        // Edge (a, b) becomes triangle (a, b, b); the seed for edge i sits at polygon index i.
        builder.create_polygon({ends[0], ends[1], ends[1]});
    }
    // Seeds fill polygon indices 0 to nb_edges - 1 ahead of every real triangle.
    return edges.nb_edges();
}

void check_seeded_edges(const quarn::SurfaceEdges& source,
                        const quarn::SurfaceEdges& copy) {
    for (index_t edge = 0; edge < source.nb_edges(); ++edge) {
        // Endpoints are compared in order, so a reversed edge also fails.
        if (source.edge_vertices(edge) != copy.edge_vertices(edge)) {
            throw quarn::OpenQuarnMeshException(
                {}, quarn::ExceptionKind::BROKEN_EXPECTATION,
                quarn::concat("[", OPERATION, "] Edge ", edge,
                              " of the copy does not join the vertices of "
                              "the original edge"));
        }
    }
}
} // namespace

namespace quarn {
template <index_t dimension>
std::optional<std::unique_ptr<TriangulatedSurface<dimension>>>
convert_surface_mesh_into_triangulated_surface(
    const SurfaceMesh<dimension>& mesh) {
    // The clone path keeps degenerate triangles and isolated edges, which the checks below would
    // refuse.
    if (const auto* triangulated =
            dynamic_cast<const TriangulatedSurface<dimension>*>(&mesh)) {
        auto copy = triangulated->clone();
        // A fresh uuid makes the copy's id differ from the source's.
        TriangulatedSurfaceBuilder<dimension>::create(*copy)->set_id(uuid{});
        return copy;
    }
    for (index_t polygon = 0; polygon < mesh.nb_polygons(); ++polygon) {
        if (repeats_vertex(mesh, polygon)) {
            Logger::log_debug("[", OPERATION, "] Polygon ", polygon,
                              " repeats a vertex: no triangulated copy");
            return std::nullopt;
        }
    }
    // The cut is computed once and serves both the failure check and building the copy.
    const detail::SurfaceMeshTriangles<dimension> triangles{mesh, OPERATION};
    // NO_ID means every polygon was cut.
    if (triangles.failed_polygon() != NO_ID) {
        Logger::log_debug("[", OPERATION, "] Polygon ",
                          triangles.failed_polygon(),
                          " cannot be cut into triangles: no copy");
        return std::nullopt;
    }
    // Checked before anything is built, so a throw leaves no half-made copy behind.
    if (mesh.are_edges_enabled()) {
        check_no_isolated_edge(mesh.edges());
    }

    auto copy = TriangulatedSurface<dimension>::create();
    auto builder = TriangulatedSurfaceBuilder<dimension>::create(*copy);
    if (const auto name = mesh.name()) {
        builder->set_name(*name);
    }
    // Vertices are created in source order, so index-based attribute copying lines up.
    builder->create_vertices(mesh.nb_vertices());
    for (index_t vertex = 0; vertex < mesh.nb_vertices(); ++vertex) {
        builder->set_point(vertex, mesh.point(vertex));
    }
    copy->vertex_attribute_manager().copy(mesh.vertex_attribute_manager());

    index_t nb_seeds = 0;
    if (mesh.are_edges_enabled()) {
        // Edges must be enabled before seeding, so that the seeds create the edge list in source
        // order.
        copy->enable_edges();
        nb_seeds = seed_edges(mesh.edges(), *builder);
    }
    triangles.create_triangles(*builder);
    // nb_seeds is the count of seed polygons that now precede the triangles.
    triangles.set_adjacencies(*builder, nb_seeds);
    if (nb_seeds != 0) {
        // Sized on all polygons of the copy, seeds plus triangles: with 10 edges and 6 triangles,
        // 16 flags with the first 10 set.
        std::vector<bool> to_delete(copy->nb_polygons(), false);
        std::fill(to_delete.begin(), to_delete.begin() + nb_seeds, true);
        builder->delete_polygons(to_delete);
        // Confirms that deletion left every source edge at its own index.
        check_seeded_edges(mesh.edges(), copy->edges());
    }
    if (mesh.are_edges_enabled()) {
        // Edge i takes the values of source edge i; diagonals past the source count keep the
        // attribute's default.
        detail::carry_attributes(
            mesh.edges().edge_attribute_manager(),
            copy->edges().edge_attribute_manager(),
            detail::same_numbering(mesh.edges().nb_edges()), {});
    }
    std::vector<std::pair<index_t, index_t>> copies;
    // Triangles from index nb_polygons onward are extra pieces of larger polygons; each is paired
    // with its source polygon so it gets that polygon's values.
    for (auto triangle = mesh.nb_polygons();
         triangle < triangles.nb_triangles(); ++triangle) {
        copies.emplace_back(triangles.source_polygon(triangle), triangle);
    }
    detail::carry_attributes(
        mesh.polygon_attribute_manager(), copy->polygon_attribute_manager(),
        detail::same_numbering(mesh.nb_polygons()), copies);
    // Triangles below nb_polygons took polygon attributes by same index through same_numbering.
    return copy;
}

template QUARN_MESH_API std::optional<std::unique_ptr<TriangulatedSurface<2>>>
convert_surface_mesh_into_triangulated_surface(const SurfaceMesh<2>&);
template QUARN_MESH_API std::optional<std::unique_ptr<TriangulatedSurface<3>>>
convert_surface_mesh_into_triangulated_surface(const SurfaceMesh<3>&);
} // namespace quarn
