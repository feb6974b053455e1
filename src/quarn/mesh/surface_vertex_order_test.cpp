/*
 * Tests that permuting vertices through SurfaceMeshBuilder moves points, attributes, incidence and
 * edges, while polygons keep their place and adjacency. Tables that are no permutation must be
 * refused, leaving the mesh untouched. Numbering by first use or by rank must turn a randomly
 * numbered grid into one that has_coherent_vertex_order accepts. shuffled_grid supplies that grid:
 * it relabels grid_triangles through a random permutation and keeps the inverse, the row-by-row
 * number of each relabelled vertex, to serve as ranks.
 */
#include <quarn/mesh/surface_vertex_order.h>

#include <algorithm>
#include <array>
#include <numeric>
#include <optional>
#include <random>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include <quarn/basic/openquarn_exception.h>
#include <quarn/basic/testing/expect_exception.h>
#include <quarn/mesh/attribute_variable.h>
#include <quarn/mesh/polygonal_surface.h>
#include <quarn/mesh/surface_edges.h>
#include <quarn/mesh/surface_mesh_builder.h>
#include <quarn/mesh/testing/grid_triangles.h>
#include <quarn/mesh/testing/surface_edge_set.h>

namespace quarn {
namespace {
using Polygons = std::vector<std::vector<index_t>>;

// Vertex v goes to (v % 3, v / 3); nb_vertices may exceed what the polygons use, which leaves
// isolated vertices.
std::unique_ptr<PolygonalSurface<3>> make_mesh(index_t nb_vertices,
                                               const Polygons& polygons) {
    auto mesh = PolygonalSurface<3>::create();
    auto builder = SurfaceMeshBuilder<3>::create(*mesh);
    for (index_t v = 0; v < nb_vertices; ++v) {
        builder->create_point(Point<3>({double(v % 3), double(v / 3), 0.}));
    }
    for (const auto& polygon : polygons) {
        builder->create_polygon(polygon);
    }
    builder->compute_polygon_adjacencies();
    return mesh;
}

// The triangles of an n x n grid whose vertices are numbered at random,
// with the row-by-row grid number of each vertex.
struct ShuffledGrid {
    index_t nb_vertices;
    Polygons triangles;
    std::vector<index_t> grid_numbers;
};

ShuffledGrid shuffled_grid(index_t n) {
    // The grid has (n + 1)^2 vertices; grid_numbers is filled below.
    ShuffledGrid grid{(n + 1) * (n + 1), testing::grid_triangles(n), {}};
    // random_numbers is a permutation: grid vertex v is renamed random_numbers[v].
    std::vector<index_t> random_numbers(grid.nb_vertices);
    std::iota(random_numbers.begin(), random_numbers.end(), 0);
    std::shuffle(random_numbers.begin(), random_numbers.end(),
                 std::mt19937{11});
    grid.grid_numbers.resize(grid.nb_vertices);
    for (index_t vertex = 0; vertex < grid.nb_vertices; ++vertex) {
        // grid_numbers inverts the renaming, so grid_numbers of a new name gives back the
        // row-by-row number; if vertex 5 was renamed 12, grid_numbers[12] = 5.
        grid.grid_numbers[random_numbers[vertex]] = vertex;
    }
    for (auto& triangle : grid.triangles) {
        for (auto& vertex : triangle) {
            vertex = random_numbers[vertex];
        }
    }
    return grid;
}

// Sorted, so lists compare equal whatever order polygons_around_vertex yields.
std::vector<index_t> polygons_around(const SurfaceMesh<3>& mesh,
                                     index_t vertex) {
    std::vector<index_t> around;
    for (const auto& polygon_vertex : mesh.polygons_around_vertex(vertex)) {
        around.push_back(polygon_vertex.polygon_id);
    }
    std::sort(around.begin(), around.end());
    return around;
}

// Points, attributes, incidence and edges move with the vertices; the
// polygons keep their place and adjacency. Vertex 7 is used by no
// polygon and can still be deleted afterwards.
TEST(SurfaceVertexPermutation, MovesEverythingAttachedToTheVertices) {
    // The polygons use vertices 0 to 6 only, so vertex 7 is isolated.
    const Polygons polygons{{0, 1, 4, 3}, {1, 2, 5}, {1, 5, 4}, {3, 4, 6}};
    auto mesh = make_mesh(8, polygons);
    mesh->enable_edges();
    auto tag =
        mesh->vertex_attribute_manager()
            .find_or_create_attribute<VariableAttribute, double>("tag", -1.);
    std::vector<Point<3>> points;
    std::vector<std::vector<index_t>> around;
    std::vector<std::vector<std::optional<PolygonEdge>>> adjacency;
    for (index_t v = 0; v < 8; ++v) {
        tag->set_value(v, v);
        points.push_back(mesh->point(v));
        around.push_back(polygons_around(*mesh, v));
    }
    for (index_t polygon = 0; polygon < 4; ++polygon) {
        adjacency.emplace_back();
        for (local_index_t edge = 0; edge < polygons[polygon].size(); ++edge) {
            adjacency.back().push_back(
                mesh->polygon_adjacent_edge({polygon, edge}));
        }
    }
    std::set<std::array<index_t, 2>> edges;
    // Vertex 7 moves to 5, so after the move vertex 5 is the isolated one.
    const std::vector<index_t> old2new{3, 6, 0, 7, 1, 4, 2, 5};
    // Expected edges are the old edges with both ends renumbered and put smaller first again,
    // since renumbering can swap which end is smaller.
    for (const auto& edge : testing::surface_edge_set(mesh->edges())) {
        edges.insert({std::min(old2new[edge[0]], old2new[edge[1]]),
                      std::max(old2new[edge[0]], old2new[edge[1]])});
    }

    SurfaceMeshBuilder<3>::create(*mesh)->permute_vertices(old2new);

    for (index_t old = 0; old < 8; ++old) {
        const auto vertex = old2new[old];
        EXPECT_EQ(mesh->point(vertex), points[old]);
        EXPECT_EQ(tag->value(vertex), old);
        // Polygons stay in place, so each vertex must see the same sorted polygon list under its
        // new number.
        EXPECT_EQ(polygons_around(*mesh, vertex), around[old]) << old;
    }
    for (index_t polygon = 0; polygon < 4; ++polygon) {
        const auto vertices = mesh->polygon_vertices(polygon);
        ASSERT_EQ(vertices.size(), polygons[polygon].size());
        for (local_index_t local = 0; local < vertices.size(); ++local) {
            // Each local vertex holds the new number of its old vertex in the same local position,
            // which is why adjacency and local edge ids must come out as recorded.
            EXPECT_EQ(vertices[local], old2new[polygons[polygon][local]]);
            const auto adjacent = mesh->polygon_adjacent_edge({polygon, local});
            EXPECT_EQ(adjacent.has_value(),
                      adjacency[polygon][local].has_value());
            if (adjacent) {
                EXPECT_EQ(adjacent->polygon_id,
                          adjacency[polygon][local]->polygon_id);
                EXPECT_EQ(adjacent->edge_id,
                          adjacency[polygon][local]->edge_id);
            }
        }
    }
    EXPECT_EQ(testing::surface_edge_set(mesh->edges()), edges);
    const auto compacted =
        SurfaceMeshBuilder<3>::create(*mesh)->delete_isolated_vertices();
    // The table returned by delete_isolated_vertices is indexed by the current vertex; the
    // isolated vertex, now 5, maps to NO_ID and 7 vertices remain.
    EXPECT_EQ(compacted[old2new[7]], NO_ID);
    EXPECT_EQ(mesh->nb_vertices(), 7u);
}

TEST(SurfaceVertexPermutation, RefusesTablesThatAreNoPermutation) {
    const Polygons polygons{{0, 1, 2}};
    auto mesh = make_mesh(3, polygons);
    auto builder = SurfaceMeshBuilder<3>::create(*mesh);
    // One reason to refuse per table: wrong size, a repeated target, a target out of range, and
    // NO_ID.
    for (const auto& table : std::vector<std::vector<index_t>>{
             {0, 1}, {0, 0, 1}, {0, 1, 3}, {2, 1, NO_ID}}) {
        testing::expect_invalid_input<OpenQuarnMeshException>(
            [&] { builder->permute_vertices(table); },
            "[SurfaceMeshBuilder::permute_vertices]");
    }
    const auto vertices = mesh->polygon_vertices(0);
    EXPECT_EQ(std::vector<index_t>(vertices.begin(), vertices.end()),
              polygons[0]);
    // Point 2 still at (2, 0, 0) shows that the points did not move either.
    EXPECT_EQ(mesh->point(2), Point<3>({2., 0., 0.}));
}

// Numbering by first use: unused vertices come last; a grid numbered at
// random is incoherent, and numbering it by first use of its row-by-row
// triangles makes it coherent again.
TEST(VertexOrderByFirstUse, RenumbersARandomNumberingCoherently) {
    // The first triangle numbers 3, 1 and 4 as 0, 1 and 2, the second adds 0 as 3, and the unused
    // vertex 2 comes last as 4. With {1, 0}, triangle {4, 1, 0} is walked first: 4, 1 and 0 get 0,
    // 1 and 2, then 3 gets 3 and 2 gets 4.
    EXPECT_EQ(vertex_order_by_first_use(*make_mesh(5, {{3, 1, 4}, {4, 1, 0}})),
              (std::vector<index_t>{3, 1, 4, 0, 2}));
    // The same polygons once swapped, without moving them.
    EXPECT_EQ(vertex_order_by_first_use(*make_mesh(5, {{3, 1, 4}, {4, 1, 0}}),
                                        {1, 0}),
              (std::vector<index_t>{2, 1, 4, 3, 0}));

    // With n = 60 the grid has 3 721 vertices, so a polygon must span more than 1 024 indices to
    // count as far, while a row-by-row triangle spans only n + 2 = 62.
    constexpr index_t n = 60;
    EXPECT_TRUE(has_coherent_vertex_order(
        *make_mesh((n + 1) * (n + 1), testing::grid_triangles(n))));
    const auto grid = shuffled_grid(n);
    auto mesh = make_mesh(grid.nb_vertices, grid.triangles);
    EXPECT_FALSE(has_coherent_vertex_order(*mesh));
    // The shuffled grid's triangles still come row by row, so numbering vertices by first use
    // brings back a numbering that is local along the rows.
    SurfaceMeshBuilder<3>::create(*mesh)->permute_vertices(
        vertex_order_by_first_use(*mesh));
    EXPECT_TRUE(has_coherent_vertex_order(*mesh));
}

// Numbering by rank: stable for equal ranks, NO_ID last; the ranks that
// order the polygons of a grid numbered at random (its row-by-row vertex
// numbers) make its vertices coherent; a rank table of another size is
// refused.
TEST(VertexOrderByRank, SortsTheVerticesByRank) {
    const auto small = make_mesh(5, {{3, 1, 4}, {4, 1, 0}});
    // Vertex 4 has rank 0 and becomes 0, vertex 2 (rank 2) becomes 1, vertices 0 and 3 tie at 7
    // and keep their order as 2 and 3, and NO_ID sends vertex 1 last; ranks need not be
    // consecutive.
    EXPECT_EQ(
        vertex_order_by_rank(*small, std::vector<index_t>{7, NO_ID, 2, 7, 0}),
        (std::vector<index_t>{2, 4, 1, 3, 0}));

    const auto grid = shuffled_grid(60);
    auto mesh = make_mesh(grid.nb_vertices, grid.triangles);
    EXPECT_FALSE(has_coherent_vertex_order(*mesh));
    // The grid numbers are distinct and run from 0 up, so each vertex takes its rank as its new
    // index and the row-by-row numbering comes back exactly.
    SurfaceMeshBuilder<3>::create(*mesh)->permute_vertices(
        vertex_order_by_rank(*mesh, grid.grid_numbers));
    EXPECT_TRUE(has_coherent_vertex_order(*mesh));

    testing::expect_invalid_input<OpenQuarnMeshException>(
        [&] {
            // Two ranks for five vertices are refused.
            vertex_order_by_rank(*small, std::vector<index_t>{0, 1});
        },
        "[vertex_order_by_rank]");
}
} // namespace
} // namespace quarn
