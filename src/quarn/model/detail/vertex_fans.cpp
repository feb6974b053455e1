#include <quarn/model/detail/vertex_fans.h>

#include <algorithm>

#include <absl/container/inlined_vector.h>

#include <quarn/mesh/solid_mesh.h>
#include <quarn/mesh/solid_mesh_builder.h>
#include <quarn/mesh/surface_mesh.h>
#include <quarn/mesh/surface_mesh_builder.h>

namespace {
using quarn::index_t;
using quarn::local_index_t;

// Groups `elements` (around one vertex) into fans: `neighbors(i)` lists the
// elements adjacent to element i through a side containing the vertex.
// Returns the fan of each element, fans numbered from the lowest element.
template <typename Neighbors>
std::vector<index_t> fans(const std::vector<index_t>& elements,
                          Neighbors neighbors) {
    std::vector<index_t> fan(elements.size(), quarn::NO_ID);
    index_t nb_fans = 0;
    std::vector<std::size_t> stack;
    for (std::size_t first = 0; first < elements.size(); ++first) {
        if (fan[first] != quarn::NO_ID) {
            continue;
        }
        fan[first] = nb_fans;
        stack.assign(1, first);
        while (!stack.empty()) {
            const auto current = stack.back();
            stack.pop_back();
            for (const auto adjacent : neighbors(elements[current])) {
                const auto it = std::lower_bound(elements.begin(),
                                                 elements.end(), adjacent);
                if (it == elements.end() || *it != adjacent) {
                    continue;
                }
                const auto position =
                    static_cast<std::size_t>(it - elements.begin());
                if (fan[position] == quarn::NO_ID) {
                    fan[position] = nb_fans;
                    stack.push_back(position);
                }
            }
        }
        ++nb_fans;
    }
    return fan;
}

// Splits the vertices whose elements form several fans. `around(v)` gives
// the (element, local vertex) pairs of v, `neighbors(element, v)` the
// elements adjacent through sides containing v, `move(element, local, w)`
// re-points a local vertex.
template <typename Mesh, typename Builder, typename Around, typename Neighbors,
          typename Move>
std::vector<std::pair<index_t, index_t>>
split_fans(const Mesh& mesh, Builder& builder, Around around,
           Neighbors neighbors, Move move) {
    std::vector<std::pair<index_t, index_t>> created;
    const auto nb_vertices = mesh.nb_vertices();
    for (index_t vertex = 0; vertex < nb_vertices; ++vertex) {
        auto incident = around(vertex);
        if (incident.size() < 2) {
            continue;
        }
        std::sort(incident.begin(), incident.end());
        std::vector<index_t> elements;
        for (const auto& [element, local] : incident) {
            if (elements.empty() || elements.back() != element) {
                elements.push_back(element);
            }
        }
        const auto fan = fans(elements, [&](index_t element) {
            return neighbors(element, vertex);
        });
        const auto nb_fans = *std::max_element(fan.begin(), fan.end()) + 1;
        if (nb_fans < 2) {
            continue;
        }
        std::vector<index_t> vertex_of_fan(nb_fans, vertex);
        for (index_t f = 1; f < nb_fans; ++f) {
            vertex_of_fan[f] = builder.create_point(mesh.point(vertex));
            mesh.vertex_attribute_manager().assign_attribute_value(
                vertex, vertex_of_fan[f]);
            created.emplace_back(vertex, vertex_of_fan[f]);
        }
        for (const auto& [element, local] : incident) {
            const auto position = static_cast<std::size_t>(
                std::lower_bound(elements.begin(), elements.end(), element) -
                elements.begin());
            if (fan[position] != 0) {
                move(element, local, vertex_of_fan[fan[position]]);
            }
        }
    }
    return created;
}
} // namespace

namespace quarn {
namespace detail {
template <index_t dimension>
std::vector<std::pair<index_t, index_t>>
split_vertex_fans(const SurfaceMesh<dimension>& mesh,
                  SurfaceMeshBuilder<dimension>& builder) {
    return split_fans(
        mesh, builder,
        [&mesh](index_t vertex) {
            std::vector<std::pair<index_t, local_index_t>> incident;
            for (const auto& around : mesh.polygons_around_vertex(vertex)) {
                // Every position of the vertex in the polygon.
                const auto vertices = mesh.polygon_vertices(around.polygon_id);
                for (local_index_t v = 0; v < vertices.size(); ++v) {
                    if (vertices[v] == vertex) {
                        incident.emplace_back(around.polygon_id, v);
                    }
                }
            }
            return incident;
        },
        [&mesh](index_t polygon, index_t vertex) {
            absl::InlinedVector<index_t, 4> adjacent;
            const auto nb_edges = mesh.nb_polygon_edges(polygon);
            for (local_index_t e = 0; e < nb_edges; ++e) {
                const auto vertices = mesh.polygon_edge_vertices({polygon, e});
                if (vertices[0] != vertex && vertices[1] != vertex) {
                    continue;
                }
                if (const auto other = mesh.polygon_adjacent({polygon, e})) {
                    adjacent.push_back(*other);
                }
            }
            return adjacent;
        },
        [&builder](index_t polygon, local_index_t local, index_t vertex) {
            builder.set_polygon_vertex({polygon, local}, vertex);
        });
}

template <index_t dimension>
std::vector<std::pair<index_t, index_t>>
split_vertex_fans(const SolidMesh<dimension>& mesh,
                  SolidMeshBuilder<dimension>& builder) {
    return split_fans(
        mesh, builder,
        [&mesh](index_t vertex) {
            std::vector<std::pair<index_t, local_index_t>> incident;
            for (const auto& around : mesh.polyhedra_around_vertex(vertex)) {
                incident.emplace_back(around.polyhedron_id, around.vertex_id);
            }
            return incident;
        },
        [&mesh](index_t polyhedron, index_t vertex) {
            absl::InlinedVector<index_t, 8> adjacent;
            const auto nb_facets = mesh.nb_polyhedron_facets(polyhedron);
            for (local_index_t f = 0; f < nb_facets; ++f) {
                const auto vertices =
                    mesh.polyhedron_facet_vertices({polyhedron, f});
                if (std::find(vertices.begin(), vertices.end(), vertex) ==
                    vertices.end()) {
                    continue;
                }
                if (const auto other =
                        mesh.polyhedron_adjacent({polyhedron, f})) {
                    adjacent.push_back(*other);
                }
            }
            return adjacent;
        },
        [&builder](index_t polyhedron, local_index_t local, index_t vertex) {
            builder.set_polyhedron_vertex({polyhedron, local}, vertex);
        });
}

template QUARN_MODEL_API std::vector<std::pair<index_t, index_t>>
split_vertex_fans(const SurfaceMesh<2>&, SurfaceMeshBuilder<2>&);
template QUARN_MODEL_API std::vector<std::pair<index_t, index_t>>
split_vertex_fans(const SurfaceMesh<3>&, SurfaceMeshBuilder<3>&);
template QUARN_MODEL_API std::vector<std::pair<index_t, index_t>>
split_vertex_fans(const SolidMesh<3>&, SolidMeshBuilder<3>&);
} // namespace detail
} // namespace quarn
