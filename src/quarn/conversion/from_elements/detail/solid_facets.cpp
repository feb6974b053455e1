/*
 * Three passes over a solid's polyhedron facets, each tying a polyhedron facet or facet edge to
 * the solid's shared facet or edge list by a lookup on its vertices. One pass collects the border
 * facets, one cuts adjacency across flagged facets through a builder, and one counts how many
 * listed facets use each edge. Each pass needs the lists it looks up to be enabled already. The
 * cutting pass changes the solid while it is still reading it.
 */
#include <quarn/conversion/from_elements/detail/solid_facets.h>

#include <quarn/conversion/common/detail/expect_value.h>
#include <quarn/conversion/common/quarn_conversion_exception.h>
#include <quarn/mesh/solid_edges.h>
#include <quarn/mesh/solid_facets.h>
#include <quarn/mesh/solid_mesh.h>
#include <quarn/mesh/solid_mesh_builder.h>

namespace quarn {
namespace detail {
std::vector<index_t> border_facets(const SolidMesh<3>& solid) {
    const auto& facets = solid.facets();
    std::vector<index_t> border;
    for (index_t polyhedron = 0; polyhedron < solid.nb_polyhedra();
         ++polyhedron) {
        for (local_index_t f = 0; f < solid.nb_polyhedron_facets(polyhedron);
             ++f) {
            if (solid.is_polyhedron_facet_on_border({polyhedron, f})) {
                border.push_back(expect_value(
                    facets.facet_from_vertices(
                        solid.polyhedron_facet_vertices({polyhedron, f})),
                    "border_facets", "facet of a border polyhedron facet"));
            }
        }
    }
    return border;
}

void remove_adjacencies_on_facets(SolidMesh<3>& solid,
                                  const std::vector<bool>& is_surface_facet) {
    const auto& facets = solid.facets();
    auto builder = SolidMeshBuilder<3>::create(solid);
    for (index_t polyhedron = 0; polyhedron < solid.nb_polyhedra();
         ++polyhedron) {
        for (local_index_t f = 0; f < solid.nb_polyhedron_facets(polyhedron);
             ++f) {
            const PolyhedronFacet facet{polyhedron, f};
            const auto adjacent = solid.polyhedron_adjacent(facet);
            // Each shared facet is examined only from its lower-indexed polyhedron, which halves
            // the facet lookups. By the time the higher side is reached, a flagged facet has no
            // neighbour left there anyway.
            if (!adjacent || *adjacent < polyhedron) {
                continue;
            }
            const auto index = facets.facet_from_vertices(
                solid.polyhedron_facet_vertices(facet));
            if (!index) {
                throw QuarnConversionModelException(
                    {}, ExceptionKind::BROKEN_EXPECTATION,
                    "[remove_adjacencies_on_facets] Should have found a "
                    "facet from polyhedron facet vertices.");
            }
            if (!is_surface_facet[*index]) {
                continue;
            }
            // The opposite polyhedron facet is read before the unset, because afterwards the solid
            // no longer reports it.
            const auto other = solid.polyhedron_adjacent_facet(facet);
            builder->unset_polyhedron_adjacent(facet);
            if (other) {
                builder->unset_polyhedron_adjacent(*other);
            }
        }
    }
}

std::vector<index_t> count_facet_edges(const SolidMesh<3>& solid,
                                       absl::Span<const index_t> facets) {
    const auto& edges = solid.edges();
    std::vector<index_t> counters(edges.nb_edges(), 0);
    for (const auto facet : facets) {
        const auto& vertices = solid.facets().facet_vertices(facet);
        // Consecutive vertices with wrap-around give the facet's edges: vertices 5, 8, 2 count
        // edges 5-8, 8-2 and 2-5. A facet that is listed twice is counted twice.
        for (index_t k = 0; k < vertices.size(); ++k) {
            const auto next = vertices[(k + 1) % vertices.size()];
            ++counters[expect_value(
                edges.edge_from_vertices({vertices[k], next}),
                "count_facet_edges", "solid edge of a facet")];
        }
    }
    return counters;
}
} // namespace detail
} // namespace quarn
