/*
 * Finds connected parts by a union over polyhedron indices. Every polyhedron is joined with the
 * neighbour stored across each of its facets, then the parts are read out and kept for later
 * queries.
 */
#include <quarn/mesh/solid_identifier.h>

#include <quarn/mesh/detail/connected_parts.h>
#include <quarn/mesh/solid_mesh.h>

namespace quarn {
namespace detail {
template <index_t dimension>
SolidIdentifier<dimension>::SolidIdentifier(const SolidMesh<dimension>& mesh)
    : mesh_(mesh) {}

template <index_t dimension>
index_t SolidIdentifier<dimension>::identify_polyhedra() {
    ConnectedParts parts{mesh_.nb_polyhedra()};
    for (index_t polyhedron = 0; polyhedron < mesh_.nb_polyhedra();
         ++polyhedron) {
        const auto nb_facets = mesh_.nb_polyhedron_facets(polyhedron);
        for (index_t facet = 0; facet < nb_facets; ++facet) {
            // A border facet has no neighbour and joins nothing; one stored side is enough to join
            // two polyhedra.
            if (const auto adjacent = mesh_.polyhedron_adjacent(
                    {polyhedron, static_cast<local_index_t>(facet)})) {
                parts.join(polyhedron, *adjacent);
            }
        }
    }
    parts_ = parts.parts();
    return static_cast<index_t>(parts_.size());
}

template class SolidIdentifier<3>;
} // namespace detail
} // namespace quarn
