#include <quarn/mesh/surface_vertex_order.h>

#include <algorithm>
#include <cstdint>

#include <quarn/mesh/surface_mesh.h>

namespace quarn {
template <index_t dimension>
std::vector<index_t>
vertex_order_by_first_use(const SurfaceMesh<dimension>& mesh) {
    const auto nb_vertices = mesh.nb_vertices();
    std::vector<index_t> old2new(nb_vertices, NO_ID);
    index_t next = 0;
    for (index_t polygon = 0; polygon < mesh.nb_polygons(); ++polygon) {
        const auto size = mesh.nb_polygon_vertices(polygon);
        for (local_index_t local = 0; local < size; ++local) {
            auto& renumbered = old2new[mesh.polygon_vertex({polygon, local})];
            if (renumbered == NO_ID) {
                renumbered = next++;
            }
        }
    }
    for (auto& renumbered : old2new) {
        if (renumbered == NO_ID) {
            renumbered = next++;
        }
    }
    return old2new;
}

template <index_t dimension>
bool has_coherent_vertex_order(const SurfaceMesh<dimension>& mesh) {
    const auto nb = mesh.nb_polygons();
    if (nb == 0) {
        return true;
    }
    constexpr index_t MIN_FAR = 1u << 10;
    const auto far_apart = std::max(mesh.nb_vertices() / 16, MIN_FAR);
    // Evenly spread polygons tell as well as all of them on a large mesh.
    constexpr index_t MAX_SAMPLES = 1u << 13;
    const auto nb_samples = std::min(nb, MAX_SAMPLES);
    index_t far = 0;
    for (index_t sample = 0; sample < nb_samples; ++sample) {
        const auto polygon =
            static_cast<index_t>(std::uint64_t{sample} * nb / nb_samples);
        const auto size = mesh.nb_polygon_vertices(polygon);
        auto low = mesh.polygon_vertex({polygon, 0});
        auto high = low;
        for (local_index_t local = 1; local < size; ++local) {
            const auto vertex = mesh.polygon_vertex({polygon, local});
            low = std::min(low, vertex);
            high = std::max(high, vertex);
        }
        if (high - low > far_apart) {
            ++far;
        }
    }
    return far <= nb_samples / 4;
}

template QUARN_MESH_API std::vector<index_t>
vertex_order_by_first_use(const SurfaceMesh<2>&);
template QUARN_MESH_API std::vector<index_t>
vertex_order_by_first_use(const SurfaceMesh<3>&);
template QUARN_MESH_API bool has_coherent_vertex_order(const SurfaceMesh<2>&);
template QUARN_MESH_API bool has_coherent_vertex_order(const SurfaceMesh<3>&);
} // namespace quarn
