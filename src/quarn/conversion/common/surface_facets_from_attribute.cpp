/*
 * Finds the facets where a polyhedron attribute changes value. The attribute is checked by
 * find_region_attribute and the facet list is enabled if it is off. Then each facet of each
 * polyhedron is compared against the polyhedron across it.
 */
#include <quarn/conversion/common/surface_facets_from_attribute.h>

#include <quarn/conversion/common/detail/expect_value.h>
#include <quarn/conversion/common/detail/region_attribute.h>
#include <quarn/mesh/attribute_base.h>
#include <quarn/mesh/solid_facets.h>
#include <quarn/mesh/solid_mesh.h>

namespace quarn {
std::vector<index_t>
surface_facets_from_attribute(SolidMesh<3>& solid,
                              std::string_view attribute_name) {
    const auto attribute = detail::find_region_attribute(
        solid.polyhedron_attribute_manager(), attribute_name,
        "surface_facets_from_attribute",
        "[surface_facets_from_attribute] Attribute not found");
    // facets() and facet_from_vertices use the facet list, so it is switched on before the
    // reference is taken.
    if (!solid.are_facets_enabled()) {
        solid.enable_facets();
    }
    const auto& facets = solid.facets();
    std::vector<index_t> result;
    for (index_t polyhedron = 0; polyhedron < solid.nb_polyhedra();
         ++polyhedron) {
        for (local_index_t f = 0; f < solid.nb_polyhedron_facets(polyhedron);
             ++f) {
            const auto adjacent = solid.polyhedron_adjacent({polyhedron, f});
            // Border facets have no neighbour. Skipping whenever the neighbour index is not larger
            // keeps each shared facet once, taken from its smaller polyhedron. Equal values mean
            // both sides are one region.
            if (!adjacent || *adjacent <= polyhedron ||
                attribute->same_generic_values(polyhedron, *adjacent)) {
                continue;
            }
            // Unwraps the facet index found from the facet's vertices; the operation name and
            // description are passed for its failure report.
            result.push_back(detail::expect_value(
                facets.facet_from_vertices(
                    solid.polyhedron_facet_vertices({polyhedron, f})),
                "surface_facets_from_attribute",
                "facet between two polyhedra"));
        }
    }
    return result;
}
} // namespace quarn
