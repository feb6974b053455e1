/*
 * Helpers for building a BRep from solid elements. They collect the border facets, cut the solid's
 * adjacency across chosen facets, count how many chosen facets use each edge, and copy chosen
 * facets into a surface mesh that is then oriented and cut. Polyhedron facets are matched to the
 * solid's facet list through facet_from_vertices, so that list must be enabled before
 * border_facets or remove_adjacencies_on_facets runs. count_facet_edges also needs the edge list.
 */
#include <quarn/conversion/from_elements/solid_facet_steps.h>

#include <quarn/basic/logger.h>
#include <quarn/basic/openquarn_exception.h>
#include <quarn/conversion/common/quarn_conversion_exception.h>
#include <quarn/mesh/repair_polygon_orientations.h>
#include <quarn/mesh/solid_edges.h>
#include <quarn/mesh/solid_facets.h>
#include <quarn/mesh/solid_mesh.h>
#include <quarn/mesh/solid_mesh_builder.h>
#include <quarn/mesh/surface_mesh.h>
#include <quarn/mesh/surface_mesh_builder.h>

namespace quarn {
namespace detail {
std::vector<index_t> border_facets(const SolidMesh<3>& solid) {
    const auto& facets = solid.facets();
    std::vector<index_t> border;
    for (index_t polyhedron = 0; polyhedron < solid.nb_polyhedra();
         ++polyhedron) {
        for (local_index_t f = 0; f < solid.nb_polyhedron_facets(polyhedron);
             ++f) {
            // A border polyhedron facet is one with no adjacent polyhedron; its vertices find its
            // facet-list index.
            if (solid.is_polyhedron_facet_on_border({polyhedron, f})) {
                border.push_back(
                    facets
                        .facet_from_vertices(
                            solid.polyhedron_facet_vertices({polyhedron, f}))
                        .value());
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
            // Each shared facet is handled once, from the polyhedron with the lower index; a side
            // with no adjacent polyhedron has nothing to unset.
            if (!adjacent || *adjacent < polyhedron) {
                continue;
            }
            const auto index = facets.facet_from_vertices(
                solid.polyhedron_facet_vertices(facet));
            // A polyhedron facet with a neighbour must appear in the facet list; not finding it is
            // reported as a broken expectation.
            if (!index) {
                throw QuarnConversionModelException(
                    {}, ExceptionKind::BROKEN_EXPECTATION,
                    "[remove_adjacencies_on_facets] Should have found a "
                    "facet from polyhedron facet vertices.");
            }
            // is_surface_facet is indexed by facet-list index, so it needs one entry per facet of
            // the solid.
            if (!is_surface_facet[*index]) {
                continue;
            }
            // The neighbour's facet is read before this side is unset, so that both sides get
            // cleared.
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
    // A facet listed twice counts twice. In the conversion tests, an edge met by 1 listed facet is
    // a free side inside the solid, and one met by 3 is where a wall meets the border.
    for (const auto facet : facets) {
        const auto& vertices = solid.facets().facet_vertices(facet);
        for (index_t k = 0; k < vertices.size(); ++k) {
            const auto next = vertices[(k + 1) % vertices.size()];
            // Each pair of consecutive vertices is one side, wrapping from the last vertex to the
            // first. Example: triangle (a, b, c) counts a-b, b-c and c-a.
            ++counters[edges.edge_from_vertices({vertices[k], next}).value()];
        }
    }
    return counters;
}

SurfaceFromFacets
surface_mesh_from_facets(const SolidMesh<3>& solid,
                         absl::Span<const index_t> facets, const MeshImpl& impl,
                         const std::function<bool(index_t, index_t)>& is_cut) {
    SurfaceFromFacets result;
    result.mesh = SurfaceMesh<3>::create(impl);
    auto& mesh = *result.mesh;
    auto builder = SurfaceMeshBuilder<3>::create(mesh);
    // Dense over the solid, built once for all the facets.
    std::vector<index_t> surface_vertex(solid.nb_vertices(), NO_ID);
    std::vector<index_t> polygon;
    for (const auto facet : facets) {
        polygon.clear();
        for (const auto vertex : solid.facets().facet_vertices(facet)) {
            // A point is created only at a vertex's first use, so solid_vertices records the solid
            // vertex of each surface vertex in creation order.
            if (surface_vertex[vertex] == NO_ID) {
                surface_vertex[vertex] =
                    builder->create_point(solid.point(vertex));
                result.solid_vertices.push_back(vertex);
            }
            polygon.push_back(surface_vertex[vertex]);
        }
        builder->create_polygon(polygon);
    }
    // Adjacency must exist before the orientation repair and before the cut loop, which both rely
    // on it.
    builder->compute_polygon_adjacencies();
    try {
        repair_polygon_orientations(mesh, *builder);
    } catch (const OpenQuarnException& exception) {
        // Only INVALID_INPUT, a part that cannot be oriented, is downgraded to a warning; every
        // other failure propagates.
        if (exception.kind() != ExceptionKind::INVALID_INPUT) {
            throw;
        }
        Logger::log_warn(exception.what());
    }
    for (index_t p = 0; p < mesh.nb_polygons(); ++p) {
        for (local_index_t e = 0; e < mesh.nb_polygon_edges(p); ++e) {
            const PolygonEdge edge{p, e};
            // A border edge has no adjacency to unset.
            if (mesh.is_edge_on_border(edge)) {
                continue;
            }
            const auto vertices = mesh.polygon_edge_vertices(edge);
            if (is_cut(result.solid_vertices[vertices[0]],
                       result.solid_vertices[vertices[1]])) {
                // Only this side is unset here; the other side is unset when its own polygon is
                // visited, with the two vertices in reverse order. is_cut therefore has to give
                // the same answer for (a, b) and (b, a).
                builder->unset_polygon_adjacent(edge);
            }
        }
    }
    return result;
}
} // namespace detail
} // namespace quarn
