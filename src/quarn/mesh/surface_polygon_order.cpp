#include <quarn/mesh/surface_polygon_order.h>

#include <algorithm>
#include <cstdint>

#include <quarn/geometry/distance.h>
#include <quarn/geometry/point.h>
#include <quarn/geometry/spatial_order.h>
#include <quarn/mesh/surface_mesh.h>

namespace quarn {
namespace {
template <index_t dimension>
Point<dimension> polygon_centre(const SurfaceMesh<dimension>& mesh,
                                index_t polygon) {
    const auto size = mesh.nb_polygon_vertices(polygon);
    Point<dimension> centre;
    for (local_index_t local = 0; local < size; ++local) {
        centre += mesh.point(mesh.polygon_vertex({polygon, local}));
    }
    // A polygon has at least three vertices: no division by zero.
    return centre * (1. / size);
}
} // namespace

template <index_t dimension>
std::vector<index_t> spatial_polygon_order(const SurfaceMesh<dimension>& mesh) {
    const auto nb = mesh.nb_polygons();
    std::vector<Point<dimension>> centres;
    centres.reserve(nb);
    for (index_t polygon = 0; polygon < nb; ++polygon) {
        centres.push_back(polygon_centre(mesh, polygon));
    }
    return spatial_point_order<dimension>(centres);
}

template <index_t dimension>
bool has_spatially_coherent_polygon_order(const SurfaceMesh<dimension>& mesh) {
    const auto nb = mesh.nb_polygons();
    if (nb < 2) {
        return true;
    }
    // Evenly spread pairs tell as well as all of them on a large mesh.
    constexpr index_t MAX_PAIRS = 1u << 13;
    const auto nb_pairs = std::min(nb - 1, MAX_PAIRS);
    index_t far = 0;
    for (index_t pair = 0; pair < nb_pairs; ++pair) {
        const auto polygon =
            static_cast<index_t>(std::uint64_t{pair} * (nb - 1) / nb_pairs);
        const auto& first = mesh.point(mesh.polygon_vertex({polygon, 0}));
        const auto& second = mesh.point(mesh.polygon_vertex({polygon, 1}));
        const auto scale = 8 * point_point_distance(first, second);
        if (point_point_distance(polygon_centre(mesh, polygon),
                                 polygon_centre(mesh, polygon + 1)) > scale) {
            ++far;
        }
    }
    return far <= nb_pairs / 4;
}

template QUARN_MESH_API std::vector<index_t>
spatial_polygon_order(const SurfaceMesh<2>&);
template QUARN_MESH_API std::vector<index_t>
spatial_polygon_order(const SurfaceMesh<3>&);
template QUARN_MESH_API bool
has_spatially_coherent_polygon_order(const SurfaceMesh<2>&);
template QUARN_MESH_API bool
has_spatially_coherent_polygon_order(const SurfaceMesh<3>&);
} // namespace quarn
