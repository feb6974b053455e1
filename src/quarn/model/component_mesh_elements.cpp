/*
 * Finds the mesh elements of every component that lie on a pair or a cycle of unique vertices:
 * line edges, surface polygon edges and block edges, or surface polygons and block facets. Each
 * search starts from the component mesh vertices registered for the first unique vertex. It walks
 * the elements around each such vertex and maps their vertices back to unique vertices through the
 * same component. Results are kept per component uuid in insertion order, and each component's
 * list is sorted and deduplicated, because one element can be reached several times. The overloads
 * that take an element first compute its unique vertices and then delegate.
 */
#include <quarn/model/component_mesh_elements.h>

#include <algorithm>
#include <type_traits>

#include <quarn/basic/detail/vertex_cycle.h>
#include <quarn/model/brep.h>
#include <quarn/model/mesh_unique_vertices.h>
#include <quarn/model/section.h>

namespace {
using quarn::index_t;

// Sorts the values and removes duplicates, since an element reached from several vertices or
// neighbouring cells would otherwise appear more than once.
template <typename T>
void sort_unique(std::vector<T>& values) {
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
}

// Sorts each component's list in place. The order of the components in the map is left as
// inserted.
template <typename Map>
void sort_entries(Map& map) {
    for (auto& entry : map) {
        sort_unique(entry.second);
    }
}

// The unique vertices of mesh vertices `vertices` of component `id`.
template <typename Model, typename Vertices>
std::vector<index_t> unique_cycle(const Model& model,
                                  const quarn::ComponentID& id,
                                  const Vertices& vertices) {
    // Maps each mesh vertex of component `id` to its unique vertex and keeps the mesh order, so
    // the result can be compared as a cycle. An unregistered vertex gives whatever unique_vertex
    // returns for it, which makes the comparison fail.
    std::vector<index_t> result;
    result.reserve(vertices.size());
    for (const auto vertex : vertices) {
        result.push_back(model.unique_vertex({id, vertex}));
    }
    return result;
}

// True when any entry is NO_ID, that is, when a vertex of the asked cycle has no unique vertex.
bool has_no_id(const std::vector<index_t>& values) {
    return std::find(values.begin(), values.end(), quarn::NO_ID) !=
           values.end();
}
} // namespace

namespace quarn {
// For each component mesh vertex of u0, this looks only at the elements around that vertex and
// keeps those whose other end maps to u1. No mesh is scanned whole.
template <typename Model>
ComponentMeshEdges
component_mesh_edges(const Model& model,
                     const std::array<index_t, 2>& unique_vertices) {
    constexpr auto dimension = Model::dim;
    ComponentMeshEdges result;
    const auto [u0, u1] = unique_vertices;
    // A missing unique vertex joins nothing, so the result stays empty.
    if (u0 == NO_ID || u1 == NO_ID) {
        return result;
    }
    for (const auto& cmv : model.component_mesh_vertices(u0)) {
        const auto& type = cmv.component_id.type();
        const auto& id = cmv.component_id.id();
        if (type == Line<dimension>::component_type_static()) {
            const auto& mesh = model.line(id).mesh();
            // Each edge around the vertex gives the opposite end, whose unique vertex, read
            // through the same line, must be u1.
            for (const auto& end : mesh.edges_around_vertex(cmv.vertex)) {
                const auto other = mesh.edge_vertex(end.opposite());
                if (other != NO_ID &&
                    model.unique_vertex({cmv.component_id, other}) == u1) {
                    result.line_edges[id].push_back(end.edge_id);
                }
            }
        } else if (type == Surface<dimension>::component_type_static()) {
            // surface_component_mesh_edges already covers every vertex of this surface registered
            // on u0, so a later vertex of the same surface is skipped. The key exists only once an
            // edge has been stored, so a surface with no matching edge is searched again.
            if (result.surface_edges.contains(id)) {
                // Already gathered from every vertex of this surface.
                continue;
            }
            const auto& surface = model.surface(id);
            for (auto&& edge : detail::surface_component_mesh_edges(
                     model, unique_vertices, surface)) {
                result.surface_edges[id].push_back(edge);
            }
        } else if constexpr (std::is_same_v<Model, BRep>) {
            if (type == Block<3>::component_type_static()) {
                const auto& mesh = model.block(id).mesh();
                for (const auto& around :
                     mesh.polyhedra_around_vertex(cmv.vertex)) {
                    const auto polyhedron = around.polyhedron_id;
                    // Every facet of every polyhedron around the vertex is tested. Consecutive
                    // facet vertices, with a wrap from the last back to the first, are the facet's
                    // edges.
                    for (local_index_t f = 0;
                         f < mesh.nb_polyhedron_facets(polyhedron); ++f) {
                        const auto facet =
                            mesh.polyhedron_facet_vertices({polyhedron, f});
                        for (std::size_t k = 0; k < facet.size(); ++k) {
                            const auto a = facet[k];
                            const auto b = facet[(k + 1) % facet.size()];
                            index_t other = NO_ID;
                            // The pair is stored as the vertex of u0 first, then the other end, so
                            // block edges follow the order of the asked unique vertices. In the
                            // test this gives {2, 1} for unique vertices 2 and 1.
                            if (a == cmv.vertex) {
                                other = b;
                            } else if (b == cmv.vertex) {
                                other = a;
                            }
                            if (other != NO_ID &&
                                model.unique_vertex(
                                    {cmv.component_id, other}) == u1) {
                                // One edge lies on two facets of each polyhedron and may be shared
                                // by several polyhedra, so it is pushed many times until
                                // sort_entries below removes the copies.
                                result.block_edges[id].push_back(
                                    {cmv.vertex, other});
                            }
                        }
                    }
                }
            }
        }
    }
    // Surface edges need no pass here because surface_component_mesh_edges returns them sorted and
    // unique.
    sort_entries(result.line_edges);
    sort_entries(result.block_edges);
    return result;
}

template <typename Model>
ComponentMeshEdges component_mesh_edges(const Model& model,
                                        const Line<Model::dim>& line,
                                        index_t edge) {
    // The line's edge is turned into its two unique vertices, so the line's own edge is found
    // again among the results.
    return component_mesh_edges(model, edge_unique_vertices(model, line, edge));
}

template <typename Model>
ComponentMeshPolygons
component_mesh_polygons(const Model& model,
                        const std::vector<index_t>& unique_vertices) {
    constexpr auto dimension = Model::dim;
    ComponentMeshPolygons result;
    // An empty cycle, or one with an unregistered vertex, lies on no element.
    if (unique_vertices.empty() || has_no_id(unique_vertices)) {
        return result;
    }
    // The target cycle is built once. Comparing two VertexCycle values accepts the same vertices
    // in the same cyclic order in either direction.
    const detail::VertexCycle<std::vector<index_t>> cycle{unique_vertices};
    for (const auto& cmv : model.component_mesh_vertices(unique_vertices[0])) {
        const auto& type = cmv.component_id.type();
        const auto& id = cmv.component_id.id();
        if (type == Surface<dimension>::component_type_static()) {
            const auto& mesh = model.surface(id).mesh();
            for (const auto& around : mesh.polygons_around_vertex(cmv.vertex)) {
                const auto polygon = around.polygon_id;
                const auto vertices = mesh.polygon_vertices(polygon);
                // The size test runs first, so the unique cycle of a polygon is built only when
                // the polygon has as many vertices as the target.
                if (vertices.size() == unique_vertices.size() &&
                    detail::VertexCycle<std::vector<index_t>>{unique_cycle(
                        model, cmv.component_id, vertices)} == cycle) {
                    // Several component mesh vertices of one surface on the first unique vertex
                    // reach the same polygon again, and sort_entries below removes those copies.
                    result.surface_polygons[id].push_back(polygon);
                }
            }
        } else if constexpr (std::is_same_v<Model, BRep>) {
            if (type == Block<3>::component_type_static()) {
                const auto& mesh = model.block(id).mesh();
                for (const auto& around :
                     mesh.polyhedra_around_vertex(cmv.vertex)) {
                    const auto polyhedron = around.polyhedron_id;
                    // All facets of each polyhedron around the vertex are tested, and each
                    // matching facet is stored with its polyhedron and local index.
                    for (local_index_t f = 0;
                         f < mesh.nb_polyhedron_facets(polyhedron); ++f) {
                        const PolyhedronFacet facet{polyhedron, f};
                        const auto vertices =
                            mesh.polyhedron_facet_vertices(facet);
                        if (vertices.size() == unique_vertices.size() &&
                            detail::VertexCycle<std::vector<index_t>>{
                                unique_cycle(model, cmv.component_id,
                                             vertices)} == cycle) {
                            result.block_facets[id].push_back(facet);
                        }
                    }
                }
            }
        }
    }
    sort_entries(result.surface_polygons);
    sort_entries(result.block_facets);
    return result;
}

template <typename Model>
ComponentMeshPolygons
component_mesh_polygons(const Model& model, const Surface<Model::dim>& surface,
                        index_t polygon) {
    // The polygon's own unique vertices form the cycle, so the polygon itself is among the
    // results.
    return component_mesh_polygons(
        model, polygon_unique_vertices(model, surface, polygon));
}

// This overload exists only for a BRep, since only a BRep has blocks. It searches with the facet's
// unique vertices.
ComponentMeshPolygons component_mesh_polygons(const BRep& model,
                                              const Block<3>& block,
                                              const PolyhedronFacet& facet) {
    return component_mesh_polygons(
        model, polyhedron_facet_unique_vertices(model, block, facet));
}

std::vector<PolyhedronFacet> block_mesh_polyhedra_from_surface_polygon(
    const BRep& model, const Block<3>& block, const Surface<3>& surface,
    index_t polygon) {
    // One search collects the facets of every block lying on the polygon, and only this block's
    // entry is kept.
    auto facets =
        detail::block_component_mesh_polygons(model, surface, polygon);
    const auto it = facets.find(block.id());
    // A block with no facet on the polygon gets an empty vector. Otherwise its vector is moved out
    // of the local map.
    return it == facets.end() ? std::vector<PolyhedronFacet>{}
                              : std::move(it->second);
}

namespace detail {
LinkedHashMap<uuid, std::vector<PolyhedronFacet>>
block_component_mesh_polygons(const BRep& model, const Surface<3>& surface,
                              index_t polygon) {
    // Only the block facets are moved out of the temporary result, and the surface polygons are
    // dropped.
    return std::move(
        component_mesh_polygons(model, surface, polygon).block_facets);
}

template <typename Model>
std::vector<PolygonEdge>
surface_component_mesh_edges(const Model& model,
                             const std::array<index_t, 2>& unique_vertices,
                             const Surface<Model::dim>& surface) {
    // Covers every mesh vertex of `surface` registered on u0, every polygon around it and every
    // edge of those polygons. Both ends of each edge are mapped to unique vertices and compared
    // with the asked pair.
    std::vector<PolygonEdge> result;
    const auto [u0, u1] = unique_vertices;
    if (u0 == NO_ID || u1 == NO_ID) {
        return result;
    }
    const auto id = surface.component_id();
    const auto& mesh = surface.mesh();
    // A unique vertex may be registered on several vertices of one surface, and this loop visits
    // each of them.
    for (const auto v0 : model.component_mesh_vertices(u0, surface.id())) {
        for (const auto& around : mesh.polygons_around_vertex(v0)) {
            const auto polygon = around.polygon_id;
            for (local_index_t e = 0; e < mesh.nb_polygon_edges(polygon); ++e) {
                const PolygonEdge edge{polygon, e};
                const auto vertices = mesh.polygon_edge_vertices(edge);
                const auto a = model.unique_vertex({id, vertices[0]});
                const auto b = model.unique_vertex({id, vertices[1]});
                // Either direction matches, since neighbouring polygons hold a shared edge in
                // opposite directions.
                if ((a == u0 && b == u1) || (a == u1 && b == u0)) {
                    result.push_back(edge);
                }
            }
        }
    }
    // An edge seen from two polygons or two starting vertices is kept once, in PolygonEdge order.
    sort_unique(result);
    return result;
}
} // namespace detail

// Explicit instantiations for Section and BRep, the two model types these templates are compiled
// for here.
template QUARN_MODEL_API ComponentMeshEdges
component_mesh_edges(const Section&, const std::array<index_t, 2>&);
template QUARN_MODEL_API ComponentMeshEdges
component_mesh_edges(const BRep&, const std::array<index_t, 2>&);
template QUARN_MODEL_API ComponentMeshEdges component_mesh_edges(const Section&,
                                                                 const Line<2>&,
                                                                 index_t);
template QUARN_MODEL_API ComponentMeshEdges component_mesh_edges(const BRep&,
                                                                 const Line<3>&,
                                                                 index_t);
template QUARN_MODEL_API ComponentMeshPolygons
component_mesh_polygons(const Section&, const std::vector<index_t>&);
template QUARN_MODEL_API ComponentMeshPolygons
component_mesh_polygons(const BRep&, const std::vector<index_t>&);
template QUARN_MODEL_API ComponentMeshPolygons
component_mesh_polygons(const Section&, const Surface<2>&, index_t);
template QUARN_MODEL_API ComponentMeshPolygons
component_mesh_polygons(const BRep&, const Surface<3>&, index_t);
namespace detail {
template QUARN_MODEL_API std::vector<PolygonEdge>
surface_component_mesh_edges(const Section&, const std::array<index_t, 2>&,
                             const Surface<2>&);
template QUARN_MODEL_API std::vector<PolygonEdge>
surface_component_mesh_edges(const BRep&, const std::array<index_t, 2>&,
                             const Surface<3>&);
} // namespace detail
} // namespace quarn
