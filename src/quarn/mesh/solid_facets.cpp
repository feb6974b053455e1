/*
 * Keeps a solid's distinct facets in a SolidElementList keyed by facet vertex lists.
 * add_polyhedron and remove_polyhedron turn each layout facet of a polyhedron into its mesh
 * vertices and count one use more or less. The public lookups validate their input before reading
 * the list.
 */
#include <quarn/mesh/solid_facets.h>

#include <quarn/basic/concat.h>
#include <quarn/basic/openquarn_exception.h>
#include <quarn/mesh/detail/solid_layouts.h>

namespace quarn {
// Sized to the mesh's vertex count so facet_from_vertices can reject vertices beyond it.
SolidFacets::SolidFacets(index_t nb_vertices) : list_(nb_vertices) {}

SolidFacets::~SolidFacets() = default;

const PolyhedronFacetVertices&
SolidFacets::facet_vertices(index_t facet) const {
    if (facet >= nb_facets()) {
        throw OpenQuarnMeshException(
            {}, ExceptionKind::INVALID_INPUT,
            concat("[SolidFacets::facet_vertices] Facet ", facet,
                   " out of range, number of facets: ", nb_facets()));
    }
    return list_.vertices(facet);
}

std::optional<index_t>
SolidFacets::facet_from_vertices(absl::Span<const index_t> vertices) const {
    // Fewer than three vertices cannot be a facet and are rejected before any vertex is checked.
    if (vertices.size() < 3) {
        throw OpenQuarnMeshException(
            {}, ExceptionKind::INVALID_INPUT,
            concat("[SolidFacets::facet_from_vertices] A facet has at least 3 "
                   "vertices, got ",
                   vertices.size()));
    }
    for (const auto vertex : vertices) {
        if (vertex >= list_.nb_vertices()) {
            throw OpenQuarnMeshException(
                {}, ExceptionKind::INVALID_INPUT,
                concat("[SolidFacets::facet_from_vertices] Vertex ", vertex,
                       " out of range, number of vertices: ",
                       list_.nb_vertices()));
        }
    }
    return list_.find(vertices);
}

std::unique_ptr<SolidFacets> SolidFacets::clone() const {
    // Built with no vertices; the copy below then brings over this list.
    std::unique_ptr<SolidFacets> clone{new SolidFacets{0}};
    clone->list_.copy(list_);
    return clone;
}

void SolidFacets::add_polyhedron(const detail::SolidLayout& layout,
                                 absl::Span<const index_t> vertices) {
    for (index_t facet = 0; facet < layout.nb_facets(); ++facet) {
        // facet_mesh_vertices maps the facet's local vertices through `vertices` in facet order,
        // so a facet met for the first time keeps that order.
        list_.add_use(layout.facet_mesh_vertices(facet, vertices));
    }
}

void SolidFacets::remove_polyhedron(const detail::SolidLayout& layout,
                                    absl::Span<const index_t> vertices) {
    for (index_t facet = 0; facet < layout.nb_facets(); ++facet) {
        list_.remove_use(layout.facet_mesh_vertices(facet, vertices));
    }
}
} // namespace quarn
