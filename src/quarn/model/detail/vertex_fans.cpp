#include <quarn/model/detail/vertex_fans.h>

#include <algorithm>
#include <numeric>

#include <absl/container/inlined_vector.h>

#include <quarn/mesh/solid_mesh.h>
#include <quarn/mesh/solid_mesh_builder.h>
#include <quarn/mesh/surface_mesh.h>
#include <quarn/mesh/surface_mesh_builder.h>

namespace {
using quarn::index_t;
using quarn::local_index_t;

// Groups `elements` (around one vertex, sorted) into fans:
// `neighbors(i)` lists the elements adjacent to element i through a side
// containing the vertex. Fills `fan` with the fan of each element, fans
// numbered from the lowest element, and returns the number of fans;
// `stack` is scratch space.
template <typename Neighbors>
index_t group_fans(const std::vector<index_t>& elements, Neighbors neighbors,
                   std::vector<index_t>& fan, std::vector<std::size_t>& stack) {
    fan.assign(elements.size(), quarn::NO_ID);
    index_t nb_fans = 0;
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
    return nb_fans;
}

// Splits the vertices whose elements form several fans. `around(v, out)`
// fills `out` with the (element, local vertex) pairs of v,
// `neighbors(element, v)` gives the elements adjacent through sides
// containing v, `move(element, local, w)` re-points a local vertex. The
// scratch vectors live across vertices: one pass over a million vertices
// would otherwise allocate several million times.
template <typename Mesh, typename Builder, typename Around, typename Neighbors,
          typename Move>
std::vector<std::pair<index_t, index_t>>
split_fans(const Mesh& mesh, Builder& builder, Around around,
           Neighbors neighbors, Move move) {
    std::vector<std::pair<index_t, index_t>> created;
    std::vector<std::pair<index_t, local_index_t>> incident;
    std::vector<index_t> elements;
    std::vector<index_t> fan;
    std::vector<std::size_t> stack;
    std::vector<index_t> vertex_of_fan;
    const auto nb_vertices = mesh.nb_vertices();
    for (index_t vertex = 0; vertex < nb_vertices; ++vertex) {
        incident.clear();
        around(vertex, incident);
        if (incident.size() < 2) {
            continue;
        }
        std::sort(incident.begin(), incident.end());
        elements.clear();
        for (const auto& [element, local] : incident) {
            if (elements.empty() || elements.back() != element) {
                elements.push_back(element);
            }
        }
        const auto nb_fans = group_fans(
            elements,
            [&](index_t element) { return neighbors(element, vertex); }, fan,
            stack);
        if (nb_fans < 2) {
            continue;
        }
        vertex_of_fan.assign(nb_fans, vertex);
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
// Surfaces take one linear pass instead of a search around each vertex:
// the polygon corners are joined (union-find) when they hold the same
// vertex in one polygon or face each other across an adjacency, so that
// the corners of one fan share a root; then each vertex walks its corners
// in polygon order, which numbers its fans from the lowest polygon.
template <index_t dimension>
std::vector<std::pair<index_t, index_t>>
split_vertex_fans(const SurfaceMesh<dimension>& mesh,
                  SurfaceMeshBuilder<dimension>& builder) {
    if (mesh.single_vertex_fans_known()) {
        return {};
    }
    // A polygon corner is the slot of its local vertex in the tables.
    const auto tables = mesh.polygon_tables();
    const auto nb_polygons = tables.nb_polygons();
    const auto nb_vertices = mesh.nb_vertices();
    const auto nb_corners = tables.nb_slots();
    const auto corner_vertex = tables.vertices;
    std::vector<index_t> parent(nb_corners);
    std::iota(parent.begin(), parent.end(), index_t{0});
    const auto root = [&parent](index_t corner) {
        while (parent[corner] != corner) {
            parent[corner] = parent[parent[corner]];
            corner = parent[corner];
        }
        return corner;
    };
    const auto join = [&](index_t a, index_t b) {
        a = root(a);
        b = root(b);
        if (a != b) {
            parent[std::max(a, b)] = std::min(a, b);
        }
    };
    // Triangles place their corners without reading the offsets: one
    // memory access less per adjacency, in random order on a large mesh.
    const bool triangles = nb_corners == 3 * std::size_t{nb_polygons};
    const auto corners_begin = [&](index_t polygon) {
        return triangles ? 3 * polygon : tables.offsets[polygon];
    };
    const auto corners_end = [&](index_t polygon) {
        return triangles ? 3 * polygon + 3 : tables.offsets[polygon + 1];
    };
    // The corner of `polygon` holding `vertex`, or NO_ID.
    const auto corner_of = [&](index_t polygon, index_t vertex) {
        for (auto c = corners_begin(polygon); c < corners_end(polygon); ++c) {
            if (corner_vertex[c] == vertex) {
                return c;
            }
        }
        return NO_ID;
    };
    for (index_t polygon = 0; polygon < nb_polygons; ++polygon) {
        const auto first = corners_begin(polygon);
        const auto end = corners_end(polygon);
        for (auto corner = first; corner < end; ++corner) {
            const auto vertex = corner_vertex[corner];
            // A vertex repeated in the polygon: one element of its fans.
            const auto same = corner_of(polygon, vertex);
            if (same != corner) {
                join(same, corner);
            }
            const auto adjacent = tables.adjacent_polygons[corner];
            if (adjacent == NO_ID) {
                continue;
            }
            // The edge of `corner` runs from it to the next corner.
            const auto next = corner + 1 == end ? first : corner + 1;
            for (const auto end_corner : {corner, next}) {
                const auto across =
                    corner_of(adjacent, corner_vertex[end_corner]);
                if (across != NO_ID) {
                    join(end_corner, across);
                }
            }
        }
    }
    // Vertices whose corners have several roots, found in one pass over
    // the corners; most meshes have none, and only those vertices are
    // walked below.
    std::vector<index_t> first_root(nb_vertices, NO_ID);
    std::vector<bool> several(nb_vertices, false);
    bool any = false;
    for (index_t corner = 0; corner < nb_corners; ++corner) {
        const auto vertex = corner_vertex[corner];
        const auto fan = root(corner);
        if (first_root[vertex] == NO_ID) {
            first_root[vertex] = fan;
        } else if (first_root[vertex] != fan) {
            several[vertex] = true;
            any = true;
        }
    }
    if (!any) {
        builder.mark_single_vertex_fans();
        return {};
    }
    // Corners of those vertices in polygon order (counting sort), read
    // with their polygon vertex before the edits below.
    std::vector<index_t> vertex_offsets(nb_vertices + 1, 0);
    for (const auto vertex : corner_vertex) {
        if (several[vertex]) {
            ++vertex_offsets[vertex + 1];
        }
    }
    for (index_t vertex = 0; vertex < nb_vertices; ++vertex) {
        vertex_offsets[vertex + 1] += vertex_offsets[vertex];
    }
    struct Corner {
        index_t corner;
        PolygonVertex polygon_vertex;
    };
    std::vector<Corner> vertex_corners(vertex_offsets.back());
    {
        auto cursor = vertex_offsets;
        for (index_t polygon = 0; polygon < nb_polygons; ++polygon) {
            const auto first = corners_begin(polygon);
            for (auto corner = first; corner < corners_end(polygon); ++corner) {
                const auto vertex = corner_vertex[corner];
                if (several[vertex]) {
                    vertex_corners[cursor[vertex]++] = {
                        corner,
                        {polygon, static_cast<local_index_t>(corner - first)}};
                }
            }
        }
    }
    std::vector<std::pair<index_t, index_t>> created;
    // Roots of the fans of one vertex, and the vertex each fan takes.
    absl::InlinedVector<index_t, 4> fan_roots;
    absl::InlinedVector<index_t, 4> fan_vertices;
    for (index_t vertex = 0; vertex < nb_vertices; ++vertex) {
        if (!several[vertex]) {
            continue;
        }
        const auto begin = vertex_offsets[vertex];
        const auto end = vertex_offsets[vertex + 1];
        fan_roots.clear();
        fan_vertices.clear();
        for (auto k = begin; k < end; ++k) {
            const auto fan = root(vertex_corners[k].corner);
            if (std::find(fan_roots.begin(), fan_roots.end(), fan) ==
                fan_roots.end()) {
                fan_roots.push_back(fan);
            }
        }
        // Several roots, as the pass above found.
        fan_vertices.push_back(vertex);
        for (std::size_t f = 1; f < fan_roots.size(); ++f) {
            const auto copy = builder.create_point(mesh.point(vertex));
            mesh.vertex_attribute_manager().assign_attribute_value(vertex,
                                                                   copy);
            created.emplace_back(vertex, copy);
            fan_vertices.push_back(copy);
        }
        for (auto k = begin; k < end; ++k) {
            const auto& corner = vertex_corners[k];
            const auto f = static_cast<std::size_t>(
                std::find(fan_roots.begin(), fan_roots.end(),
                          root(corner.corner)) -
                fan_roots.begin());
            if (f != 0) {
                builder.set_polygon_vertex(corner.polygon_vertex,
                                           fan_vertices[f]);
            }
        }
    }
    // Each fan now has a vertex of its own.
    builder.mark_single_vertex_fans();
    return created;
}

template <index_t dimension>
std::vector<std::pair<index_t, index_t>>
split_vertex_fans(const SolidMesh<dimension>& mesh,
                  SolidMeshBuilder<dimension>& builder) {
    return split_fans(
        mesh, builder,
        [&mesh](index_t vertex,
                std::vector<std::pair<index_t, local_index_t>>& incident) {
            for (const auto& around : mesh.polyhedra_around_vertex(vertex)) {
                incident.emplace_back(around.polyhedron_id, around.vertex_id);
            }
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
