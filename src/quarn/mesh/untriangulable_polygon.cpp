/*
 * Finds the first polygon that makes convert_surface_mesh_into_triangulated_surface refuse, by
 * running the same two checks. It scans for a repeated vertex, then cuts every polygon as the
 * conversion does. It returns the lower of the two indices found, or empty if neither check found
 * one.
 */
#include <quarn/mesh/untriangulable_polygon.h>

#include <algorithm>

#include <quarn/mesh/detail/triangulate_surface_mesh_triangles.h>
#include <quarn/mesh/surface_mesh.h>
#include <quarn/mesh/triangulated_surface.h>

namespace quarn {
template <index_t dimension>
std::optional<index_t>
untriangulable_polygon(const SurfaceMesh<dimension>& mesh) {
    // The conversion clones this type without any check, so nothing here can block it.
    if (dynamic_cast<const TriangulatedSurface<dimension>*>(&mesh) != nullptr) {
        return std::nullopt;
    }
    // Triangles are kept as they are by the cutting below, so a repeated
    // vertex is looked for first, in every polygon.
    index_t first = NO_ID;
    // The loop stops at the first repeat, so `first` is the lowest repeating polygon or stays
    // NO_ID.
    for (index_t polygon = 0; polygon < mesh.nb_polygons(); ++polygon) {
        auto vertices = mesh.polygon_vertices(polygon);
        std::sort(vertices.begin(), vertices.end());
        if (std::adjacent_find(vertices.begin(), vertices.end()) !=
            vertices.end()) {
            first = polygon;
            break;
        }
    }
    // Cuts every polygon even when a repeat was already found, since a lower polygon may fail to
    // cut.
    const detail::SurfaceMeshTriangles<dimension> triangles{
        mesh, "untriangulable_polygon"};
    // The lower index wins whichever check found it: a bow tie at 2 and a repeat at 3 give 2.
    first = std::min(first, triangles.failed_polygon());
    // Neither check found a polygon.
    if (first == NO_ID) {
        return std::nullopt;
    }
    return first;
}

template QUARN_MESH_API std::optional<index_t>
untriangulable_polygon(const SurfaceMesh<2>&);
template QUARN_MESH_API std::optional<index_t>
untriangulable_polygon(const SurfaceMesh<3>&);
} // namespace quarn
