/*
 * Builds a surface mesh from listed solid facets, orients it, then cuts its adjacency across
 * vertex pairs chosen by the caller. Surface vertices are created at first use and recorded in
 * solid_vertices, and the cutting pass uses that list to hand solid indices to is_cut.
 */
#include <quarn/conversion/from_elements/detail/surface_mesh_from_facets.h>

#include <quarn/basic/logger.h>
#include <quarn/basic/openquarn_exception.h>
#include <quarn/mesh/repair_polygon_orientations.h>
#include <quarn/mesh/solid_facets.h>
#include <quarn/mesh/solid_mesh.h>
#include <quarn/mesh/surface_mesh.h>
#include <quarn/mesh/surface_mesh_builder.h>

namespace quarn {
namespace detail {
SurfaceFromFacets
surface_mesh_from_facets(const SolidMesh<3>& solid,
                         absl::Span<const index_t> facets, const MeshImpl& impl,
                         const std::function<bool(index_t, index_t)>& is_cut) {
    SurfaceFromFacets result;
    result.mesh = SurfaceMesh<3>::create(impl);
    auto& mesh = *result.mesh;
    auto builder = SurfaceMeshBuilder<3>::create(mesh);
    // Dense over the solid, built once for all the facets.
    std::vector<index_t> surface_vertex(solid.nb_vertices(), NO_ID);
    std::vector<index_t> polygon;
    for (const auto facet : facets) {
        polygon.clear();
        for (const auto vertex : solid.facets().facet_vertices(facet)) {
            // A point is created only the first time its solid vertex is used: facets (3,7,9) then
            // (7,9,2) give solid_vertices 3, 7, 9, 2.
            if (surface_vertex[vertex] == NO_ID) {
                surface_vertex[vertex] =
                    builder->create_point(solid.point(vertex));
                result.solid_vertices.push_back(vertex);
            }
            polygon.push_back(surface_vertex[vertex]);
        }
        builder->create_polygon(polygon);
    }
    builder->compute_polygon_adjacencies();
    try {
        // Orientation needs the adjacency computed just above. Only an unorientable part
        // (INVALID_INPUT) is tolerated, and any other failure propagates.
        repair_polygon_orientations(mesh, *builder);
    } catch (const OpenQuarnException& exception) {
        if (exception.kind() != ExceptionKind::INVALID_INPUT) {
            throw;
        }
        Logger::log_warn(exception.what());
    }
    for (index_t p = 0; p < mesh.nb_polygons(); ++p) {
        for (local_index_t e = 0; e < mesh.nb_polygon_edges(p); ++e) {
            const PolygonEdge edge{p, e};
            if (mesh.is_edge_on_border(edge)) {
                continue;
            }
            const auto vertices = mesh.polygon_edge_vertices(edge);
            if (is_cut(result.solid_vertices[vertices[0]],
                       result.solid_vertices[vertices[1]])) {
                // Only this side is unset here. The neighbour's side is unset when its own edge is
                // visited, with the ends in its own order, so both sides are cut only when is_cut
                // gives the same answer for both orders.
                builder->unset_polygon_adjacent(edge);
            }
        }
    }
    return result;
}
} // namespace detail
} // namespace quarn
