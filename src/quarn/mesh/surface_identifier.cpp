#include <quarn/mesh/surface_identifier.h>

#include <quarn/mesh/detail/connected_parts.h>
#include <quarn/mesh/surface_mesh.h>

namespace quarn {
namespace detail {
template <index_t dimension>
SurfaceIdentifier<dimension>::SurfaceIdentifier(
    const SurfaceMesh<dimension>& mesh)
    : mesh_(mesh) {}

template <index_t dimension>
index_t SurfaceIdentifier<dimension>::identify_polygons() {
    ConnectedParts parts{mesh_.nb_polygons()};
    for (index_t polygon = 0; polygon < mesh_.nb_polygons(); ++polygon) {
        const auto nb_edges = mesh_.nb_polygon_edges(polygon);
        for (index_t edge = 0; edge < nb_edges; ++edge) {
            if (const auto adjacent = mesh_.polygon_adjacent(
                    {polygon, static_cast<local_index_t>(edge)})) {
                parts.join(polygon, *adjacent);
            }
        }
    }
    parts_ = parts.parts();
    return static_cast<index_t>(parts_.size());
}

template class SurfaceIdentifier<2>;
template class SurfaceIdentifier<3>;
} // namespace detail
} // namespace quarn
