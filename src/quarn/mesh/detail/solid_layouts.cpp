/*
 * Builds the shared facet layouts of polyhedron kinds and deduplicates them by an exact key. A
 * layout stores its facets as one flat vertex array with start offsets and derives its distinct
 * edges when first added. The key keeps facet order and vertex order, so the same facets listed in
 * another order or rotation make a different layout.
 */
#include <quarn/mesh/detail/solid_layouts.h>

#include <algorithm>

#include <absl/container/flat_hash_set.h>

namespace {
std::vector<quarn::local_index_t>
layout_key(quarn::index_t nb_vertices,
           const std::vector<std::vector<quarn::local_index_t>>& facets) {
    std::vector<quarn::local_index_t> key;
    // Each facet's size precedes its vertices, so facets {0, 1, 2} {3} and {0, 1} {2, 3} give
    // different keys.
    key.push_back(static_cast<quarn::local_index_t>(nb_vertices));
    for (const auto& facet : facets) {
        key.push_back(static_cast<quarn::local_index_t>(facet.size()));
        key.insert(key.end(), facet.begin(), facet.end());
    }
    return key;
}

quarn::detail::SolidLayout
make_layout(quarn::index_t nb_vertices,
            const std::vector<std::vector<quarn::local_index_t>>& facets) {
    quarn::detail::SolidLayout layout;
    layout.nb_vertices = nb_vertices;
    absl::flat_hash_set<unsigned> known;
    for (const auto& facet : facets) {
        layout.facet_vertices.insert(layout.facet_vertices.end(), facet.begin(),
                                     facet.end());
        layout.facet_starts.push_back(
            static_cast<quarn::index_t>(layout.facet_vertices.size()));
        for (std::size_t k = 0; k < facet.size(); ++k) {
            const std::array<quarn::local_index_t, 2> edge{
                facet[k], facet[(k + 1) % facet.size()]};
            // Known edges are looked up by their sorted ends: linear in
            // the facet sizes, however many edges the layout has.
            const auto low = std::min(edge[0], edge[1]);
            const auto high = std::max(edge[0], edge[1]);
            // The pair key is distinct while local indices stay below 256; e.g. edge (3, 1) keys
            // 259, so a later (1, 3) is skipped and the edge keeps 3 to 1.
            if (known.insert(low * 256u + high).second) {
                layout.edges.push_back(edge);
            }
        }
    }
    return layout;
}
} // namespace

namespace quarn {
namespace detail {
local_index_t SolidLayout::vertex_in_facet(index_t facet,
                                           local_index_t vertex) const {
    const auto vertices = this->facet(facet);
    for (std::size_t k = 0; k < vertices.size(); ++k) {
        if (vertices[k] == vertex) {
            return static_cast<local_index_t>(k);
        }
    }
    return NO_LID;
}

// Added first, so the tetrahedron layout gets index 0, the value of TETRAHEDRON.
SolidLayouts::SolidLayouts() {
    std::vector<std::vector<local_index_t>> facets;
    for (const auto& facet : TETRAHEDRON_FACETS) {
        facets.emplace_back(facet.begin(), facet.end());
    }
    find_or_add(4, facets);
}

index_t SolidLayouts::find_or_add(
    index_t nb_vertices,
    const std::vector<std::vector<local_index_t>>& facets) {
    // The candidate index is the current count, so ids_ values match layouts_ positions; the
    // layout is built only for a new key.
    const auto inserted = ids_.try_emplace(
        layout_key(nb_vertices, facets), static_cast<index_t>(layouts_.size()));
    if (inserted.second) {
        layouts_.push_back(make_layout(nb_vertices, facets));
    }
    return inserted.first->second;
}
} // namespace detail
} // namespace quarn
