/*
 * Builds a new solid of the source's implementation from a listed subset of the source's
 * polyhedra. The list is validated first, and only then is anything created. The vertices used by
 * the listed polyhedra become new vertices 0, 1, … in increasing source order, and
 * `source_vertices` records the source index of each. Polyhedra are recreated in list order, so
 * list position i is new polyhedron i. Adjacency is copied only between listed polyhedra, and
 * vertex and polyhedron attributes are imported. Edge and facet lists are enabled when the source
 * has them.
 */
#include <quarn/mesh/solid_polyhedra_extraction.h>

#include <algorithm>

#include <absl/container/flat_hash_map.h>

#include <quarn/basic/concat.h>
#include <quarn/basic/openquarn_exception.h>
#include <quarn/mesh/solid_mesh.h>
#include <quarn/mesh/solid_mesh_builder.h>
#include <quarn/mesh/tetrahedral_solid_builder.h>

namespace quarn {
namespace {
// Polyhedron index in the extraction of every extracted source polyhedron.
// Keyed by the extracted polyhedra only: a table of the whole source per
// extraction would cost extractions x source size.
template <index_t dimension>
absl::flat_hash_map<index_t, index_t>
number_polyhedra(const SolidMesh<dimension>& source,
                 absl::Span<const index_t> polyhedra) {
    absl::flat_hash_map<index_t, index_t> position;
    position.reserve(polyhedra.size());
    for (index_t i = 0; i < polyhedra.size(); ++i) {
        const auto polyhedron = polyhedra[i];
        // Checking range here means the later source queries never see a bad index.
        if (polyhedron >= source.nb_polyhedra()) {
            throw OpenQuarnMeshException(
                {}, ExceptionKind::INVALID_INPUT,
                concat("[extract_solid_polyhedra] Polyhedron ", polyhedron,
                       " out of range, number of polyhedra: ",
                       source.nb_polyhedra()));
        }
        // emplace does not overwrite, so a second occurrence fails. For example, the list {3, 1,
        // 3} stores 3→0 and 1→1, then throws on the second 3.
        if (!position.emplace(polyhedron, i).second) {
            throw OpenQuarnMeshException(
                {}, ExceptionKind::INVALID_INPUT,
                concat("[extract_solid_polyhedra] Polyhedron ", polyhedron,
                       " listed twice"));
        }
    }
    return position;
}
} // namespace

template <index_t dimension>
index_t create_polyhedron_as(SolidMeshBuilder<dimension>& builder,
                             const SolidMesh<dimension>& source,
                             index_t polyhedron,
                             absl::Span<const index_t> vertices) {
    // With a tetrahedral builder, the polyhedron is rebuilt from its first four vertices in source
    // local order.
    if (auto* tetrahedra =
            dynamic_cast<TetrahedralSolidBuilder<dimension>*>(&builder)) {
        // Same implementation, same local order: the same facets.
        return tetrahedra->create_tetrahedron(
            {vertices[0], vertices[1], vertices[2], vertices[3]});
    }
    // Local facet lists are copied unchanged. This is valid because `vertices` keeps the source's
    // local vertex order.
    std::vector<std::vector<local_index_t>> facets(
        source.nb_polyhedron_facets(polyhedron));
    for (local_index_t f = 0; f < facets.size(); ++f) {
        facets[f] = source.polyhedron_facet_local_vertices({polyhedron, f});
    }
    return builder.create_polyhedron(vertices, facets);
}

template <index_t dimension>
ExtractedPolyhedra<dimension>
extract_solid_polyhedra(const SolidMesh<dimension>& source,
                        absl::Span<const index_t> polyhedra) {
    // Validating before anything is created means a bad list throws with no mesh built.
    const auto position = number_polyhedra(source, polyhedra);
    ExtractedPolyhedra<dimension> result;
    auto& used = result.source_vertices;
    for (const auto polyhedron : polyhedra) {
        for (const auto vertex : source.polyhedron_vertices(polyhedron)) {
            used.push_back(vertex);
        }
    }
    std::sort(used.begin(), used.end());
    // After sorting, unique removes repeats. For example, source vertices {7, 2, 5, 2} become {2,
    // 5, 7}, so new vertex 0 is source 2, 1 is 5 and 2 is 7.
    used.erase(std::unique(used.begin(), used.end()), used.end());
    absl::flat_hash_map<index_t, index_t> image;
    image.reserve(used.size());

    // The source's implementation key picks the same solid kind, which also decides the builder
    // type seen in create_polyhedron_as.
    result.mesh = SolidMesh<dimension>::create(source.impl_name());
    auto builder = SolidMeshBuilder<dimension>::create(*result.mesh);
    for (index_t v = 0; v < used.size(); ++v) {
        image.emplace(used[v], v);
        // Points are created in `used` order, so new vertex v sits at the point of source vertex
        // used[v].
        builder->create_point(source.point(used[v]));
    }
    PolyhedronVertices vertices;
    for (const auto polyhedron : polyhedra) {
        vertices.clear();
        for (const auto vertex : source.polyhedron_vertices(polyhedron)) {
            // at cannot miss here: every vertex of a listed polyhedron was put into `used`.
            vertices.push_back(image.at(vertex));
        }
        create_polyhedron_as(*builder, source, polyhedron, vertices);
    }
    for (index_t i = 0; i < polyhedra.size(); ++i) {
        const auto polyhedron = polyhedra[i];
        for (local_index_t f = 0; f < source.nb_polyhedron_facets(polyhedron);
             ++f) {
            // Each source facet keeps its index in the copy, so {i, f} names the same facet. The
            // adjacent polyhedron is looked up among the listed ones.
            const auto adjacent = source.polyhedron_adjacent({polyhedron, f});
            if (!adjacent) {
                continue;
            }
            const auto it = position.find(*adjacent);
            if (it != position.end()) {
                // Facets whose neighbour was not extracted stay on the border. A two-sided pair is
                // restored because both of its polyhedra are visited.
                builder->set_polyhedron_adjacent({i, f}, it->second);
            }
        }
    }
    auto& mesh = *result.mesh;
    mesh.vertex_attribute_manager().import(source.vertex_attribute_manager(),
                                           absl::Span<const index_t>{used});
    mesh.polyhedron_attribute_manager().import(
        source.polyhedron_attribute_manager(), polyhedra);
    if (source.are_edges_enabled()) {
        mesh.enable_edges();
    }
    if (source.are_facets_enabled()) {
        mesh.enable_facets();
    }
    return result;
}

// These explicit instantiations for dimension 3 provide the exported symbols.
template QUARN_MESH_API index_t create_polyhedron_as(SolidMeshBuilder<3>&,
                                                     const SolidMesh<3>&,
                                                     index_t,
                                                     absl::Span<const index_t>);
template QUARN_MESH_API ExtractedPolyhedra<3>
extract_solid_polyhedra(const SolidMesh<3>&, absl::Span<const index_t>);
} // namespace quarn
