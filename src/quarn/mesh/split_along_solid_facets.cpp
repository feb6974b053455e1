/*
 * Cuts a solid along given polyhedron facets in two phases. split_solid_along_facets checks every
 * facet and reads its opposite side, and only then unsets the adjacency across each one.
 * split_vertex then regroups the polyhedra around each facet vertex through the adjacencies left,
 * and gives every group after the first its own copy of the vertex. Mesh and builder are held by
 * reference, so the cut edits the caller's solid in place.
 */
#include <quarn/mesh/split_along_solid_facets.h>

#include <algorithm>
#include <optional>

#include <quarn/basic/concat.h>
#include <quarn/basic/linked_hash_set.h>
#include <quarn/basic/openquarn_exception.h>
#include <quarn/mesh/detail/connected_parts.h>
#include <quarn/mesh/solid_mesh.h>
#include <quarn/mesh/solid_mesh_builder.h>

namespace quarn {
namespace detail {
template <index_t dimension>
SplitAlongSolidFacets<dimension>::SplitAlongSolidFacets(
    SolidMesh<dimension>& mesh, SolidMeshBuilder<dimension>& builder)
    : mesh_(mesh), builder_(builder) {}

template <index_t dimension>
GenericMapping<index_t>
SplitAlongSolidFacets<dimension>::split_solid_along_facets(
    const std::vector<PolyhedronFacet>& facets) {
    // Everything is read and checked before the first change.
    std::vector<std::optional<PolyhedronFacet>> across;
    across.reserve(facets.size());
    // Holds each facet vertex once, in order of first appearance; this order fixes the order in
    // which the copies are created.
    LinkedHashSet<index_t> vertices;
    for (const auto& facet : facets) {
        if (facet.polyhedron_id >= mesh_.nb_polyhedra() ||
            facet.facet_id >= mesh_.nb_polyhedron_facets(facet.polyhedron_id)) {
            throw OpenQuarnMeshException(
                {}, ExceptionKind::INVALID_INPUT,
                concat("[SplitAlongSolidFacets::split_solid_along_facets] "
                       "Facet ",
                       static_cast<int>(facet.facet_id), " of polyhedron ",
                       facet.polyhedron_id,
                       " out of range, number of polyhedra: ",
                       mesh_.nb_polyhedra()));
        }
        // The opposite side has to be read here: once the facet's adjacency is unset below, it can
        // no longer be reached from this side.
        across.push_back(mesh_.polyhedron_adjacent_facet(facet));
        for (const auto vertex : mesh_.polyhedron_facet_vertices(facet)) {
            vertices.insert(vertex);
        }
    }
    for (std::size_t k = 0; k < facets.size(); ++k) {
        builder_.unset_polyhedron_adjacent(facets[k]);
        if (across[k]) {
            builder_.unset_polyhedron_adjacent(*across[k]);
        }
    }
    GenericMapping<index_t> mapping;
    // Vertices are split only after every cut adjacency is gone, so no group is joined across a
    // cut facet.
    for (const auto vertex : vertices) {
        split_vertex(vertex, mapping);
    }
    return mapping;
}

template <index_t dimension>
void SplitAlongSolidFacets<dimension>::split_vertex(
    index_t vertex, GenericMapping<index_t>& mapping) {
    const auto around = mesh_.polyhedra_around_vertex(vertex);
    // Binary search, which relies on `around` being sorted by polyhedron index. It gives the
    // entry's position in `around`, or NO_ID when that polyhedron is not around the vertex.
    const auto position = [&around](index_t polyhedron) {
        const auto it =
            std::lower_bound(around.begin(), around.end(), polyhedron,
                             [](const PolyhedronVertex& entry, index_t value) {
                                 return entry.polyhedron_id < value;
                             });
        return it != around.end() && it->polyhedron_id == polyhedron
                   ? static_cast<index_t>(it - around.begin())
                   : NO_ID;
    };
    // One part per entry around the vertex; parts are joined below through each adjacent facet
    // that holds the vertex.
    ConnectedParts parts{static_cast<index_t>(around.size())};
    for (index_t k = 0; k < around.size(); ++k) {
        const auto polyhedron = around[k].polyhedron_id;
        const auto nb_facets = mesh_.nb_polyhedron_facets(polyhedron);
        for (index_t f = 0; f < nb_facets; ++f) {
            const PolyhedronFacet facet{polyhedron,
                                        static_cast<local_index_t>(f)};
            const auto adjacent = mesh_.polyhedron_adjacent(facet);
            if (!adjacent) {
                continue;
            }
            const auto locals = mesh_.polyhedron_facet_local_vertices(facet);
            // Only a facet containing this vertex joins the two polyhedra around it; a facet that
            // shares only other vertices does not.
            if (std::find(locals.begin(), locals.end(), around[k].vertex_id) ==
                locals.end()) {
                continue;
            }
            const auto other = position(*adjacent);
            // A neighbour that is not around this vertex belongs to none of its groups.
            if (other != NO_ID) {
                parts.join(k, other);
            }
        }
    }
    // Groups come by smallest polyhedron: the first keeps the vertex.
    const auto groups = parts.parts();
    for (std::size_t g = 1; g < groups.size(); ++g) {
        const auto copy = builder_.create_point(mesh_.point(vertex));
        // The copy takes the original's vertex attribute values.
        mesh_.vertex_attribute_manager().assign_attribute_value(vertex, copy);
        for (const auto k : groups[g]) {
            // Each entry of the group now points its local vertex to the copy, while the first
            // group's polyhedra keep the original index.
            builder_.set_polyhedron_vertex(around[k], copy);
        }
        mapping.map(vertex, copy);
    }
}

template class SplitAlongSolidFacets<3>;
} // namespace detail
} // namespace quarn
