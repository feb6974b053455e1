/*
 * Groups a surface mesh's polygons into connected parts from the stored adjacency tables alone,
 * for the 2D and 3D instantiations below.
 */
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
    const auto tables = mesh_.polygon_tables();
    ConnectedParts parts{tables.nb_polygons()};
    for (index_t polygon = 0; polygon < tables.nb_polygons(); ++polygon) {
        // Slots offsets[polygon] up to offsets[polygon + 1] hold the polygon's edges; a border
        // side holds NO_ID and is skipped, while either side naming the other joins both polygons.
        for (auto slot = tables.offsets[polygon];
             slot < tables.offsets[polygon + 1]; ++slot) {
            const auto adjacent = tables.adjacent_polygons[slot];
            if (adjacent != NO_ID) {
                parts.join(polygon, adjacent);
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
