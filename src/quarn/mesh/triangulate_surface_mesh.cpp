/*
 * Triangulates a surface mesh in place. detail::SurfaceMeshTriangles first plans the cut of every
 * polygon from `mesh`, and a failed polygon aborts with an exception before the builder is used.
 * When the plan gives as many triangles as there are polygons, the mesh is left as it is.
 * Otherwise the triangles are appended and given adjacency and attributes from the plan, then the
 * original polygons are deleted. The one-argument overload makes its own builder, and both
 * overloads are instantiated for dimensions 2 and 3.
 */
#include <quarn/mesh/triangulate_surface_mesh.h>

#include <algorithm>
#include <vector>

#include <quarn/basic/concat.h>
#include <quarn/basic/openquarn_exception.h>
#include <quarn/mesh/detail/triangulate_surface_mesh_triangles.h>
#include <quarn/mesh/surface_mesh.h>
#include <quarn/mesh/surface_mesh_builder.h>

namespace quarn {
template <index_t dimension>
void triangulate_surface_mesh(SurfaceMesh<dimension>& mesh,
                              SurfaceMeshBuilder<dimension>& builder) {
    constexpr auto OPERATION = "triangulate_surface_mesh";
    const detail::SurfaceMeshTriangles<dimension> triangles{mesh, OPERATION};
    const auto failed = triangles.failed_polygon();
    // NO_ID means every polygon was planned. The check comes before any edit, so a throw leaves
    // the mesh unchanged.
    if (failed != NO_ID) {
        throw OpenQuarnMeshException(
            {}, ExceptionKind::INVALID_INPUT,
            concat("[", OPERATION, "] Polygon ", failed, " of ",
                   mesh.nb_polygon_vertices(failed),
                   " vertices cannot be cut into triangles: it repeats a "
                   "vertex, has no area or crosses itself"));
    }
    const auto nb_polygons = mesh.nb_polygons();
    // A polygon of n vertices gives n - 2 triangles, so the totals match only when every polygon
    // is a triangle. For example, polygons of 6, 4 and 3 vertices give 4 + 2 + 1 = 7, not 3.
    if (triangles.nb_triangles() == nb_polygons) {
        return;
    }
    // Every polygon is made again after the others and the originals go:
    // deleting keeps the relative order, which puts the first triangle of
    // polygon i at index i, and keeps every edge some triangle still uses.
    triangles.create_triangles(builder);
    // The new triangles start at index nb_polygons, so this offset is passed to find them.
    triangles.set_adjacencies(builder, nb_polygons);
    auto& attributes = mesh.polygon_attribute_manager();
    for (index_t triangle = 0; triangle < triangles.nb_triangles();
         ++triangle) {
        // Copies every attribute of the source polygon onto the triangle created at nb_polygons +
        // triangle.
        attributes.assign_attribute_value(triangles.source_polygon(triangle),
                                          nb_polygons + triangle);
    }
    // The vector is sized after creation: for 3 polygons and 7 triangles it has 10 entries, of
    // which the first 3 are marked.
    std::vector<bool> to_delete(mesh.nb_polygons(), false);
    std::fill(to_delete.begin(), to_delete.begin() + nb_polygons, true);
    builder.delete_polygons(to_delete);
}

template <index_t dimension>
void triangulate_surface_mesh(SurfaceMesh<dimension>& mesh) {
    // The builder is a temporary that lives until the end of this full expression, so it outlasts
    // the call.
    triangulate_surface_mesh(mesh,
                             *SurfaceMeshBuilder<dimension>::create(mesh));
}

template QUARN_MESH_API void triangulate_surface_mesh(SurfaceMesh<2>&,
                                                      SurfaceMeshBuilder<2>&);
template QUARN_MESH_API void triangulate_surface_mesh(SurfaceMesh<3>&,
                                                      SurfaceMeshBuilder<3>&);
template QUARN_MESH_API void triangulate_surface_mesh(SurfaceMesh<2>&);
template QUARN_MESH_API void triangulate_surface_mesh(SurfaceMesh<3>&);
} // namespace quarn
