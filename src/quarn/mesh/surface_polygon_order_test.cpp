/*
 * Tests that permuting polygons through SurfaceMeshBuilder carries their vertices, adjacency,
 * attributes, vertex incidence and edges along. They also check that tables which are no
 * permutation are refused and leave the mesh untouched. Last, the spatial and rank-based polygon
 * orders must turn a shuffled grid back into one that the coherence check accepts. Meshes come
 * from grid_mesh, whose point numbering matches grid_triangles, so shuffling the triangle list
 * changes only the polygon order, never the geometry. Coherence is asked both of the mesh as
 * stored and of a proposed old2new table, and the two answers must agree once the table is
 * applied.
 */
#include <quarn/mesh/surface_polygon_order.h>

#include <algorithm>
#include <array>
#include <numeric>
#include <random>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include <quarn/basic/testing/expect_exception.h>

#include <quarn/basic/openquarn_exception.h>
#include <quarn/geometry/spatial_order.h>
#include <quarn/mesh/attribute_variable.h>
#include <quarn/mesh/polygonal_surface.h>
#include <quarn/mesh/surface_edges.h>
#include <quarn/mesh/surface_mesh_builder.h>
#include <quarn/mesh/testing/grid_triangles.h>
#include <quarn/mesh/testing/surface_edge_set.h>

namespace quarn {
namespace {
using Polygons = std::vector<std::vector<index_t>>;
using testing::grid_triangles;

// Points are created row by row at (i, j, 0), so point j (n + 1) + i sits where grid_triangles
// expects it; any polygon list over these (n + 1)^2 points can be passed.
std::unique_ptr<PolygonalSurface<3>> grid_mesh(index_t n,
                                               const Polygons& polygons) {
    auto mesh = PolygonalSurface<3>::create();
    auto builder = SurfaceMeshBuilder<3>::create(*mesh);
    for (index_t j = 0; j <= n; ++j) {
        for (index_t i = 0; i <= n; ++i) {
            builder->create_point(Point<3>({double(i), double(j), 0.}));
        }
    }
    for (const auto& polygon : polygons) {
        builder->create_polygon(polygon);
    }
    builder->compute_polygon_adjacencies();
    return mesh;
}

// Copies each polygon's vertex list in polygon order, so a whole mesh can be compared with the
// list it was built from.
std::vector<std::vector<index_t>> all_polygons(const SurfaceMesh<3>& mesh) {
    std::vector<std::vector<index_t>> polygons;
    for (index_t polygon = 0; polygon < mesh.nb_polygons(); ++polygon) {
        const auto vertices = mesh.polygon_vertices(polygon);
        polygons.emplace_back(vertices.begin(), vertices.end());
    }
    return polygons;
}

// Polygons, adjacency, incidence, attributes and edges move together; the
// edges still follow the polygons when some are deleted afterwards.
TEST(SurfacePolygonPermutation, MovesEverythingAttachedToThePolygons) {
    const auto polygons =
        Polygons{{0, 1, 4, 3}, {1, 2, 5}, {1, 5, 4}, {3, 4, 6}};
    auto mesh = PolygonalSurface<3>::create();
    auto builder = SurfaceMeshBuilder<3>::create(*mesh);
    for (index_t v = 0; v < 7; ++v) {
        // Vertex v lies at (v % 3, v / 3), e.g. vertex 4 at (1, 1), so the quad and the three
        // triangles share edges 1-5, 1-4 and 3-4.
        builder->create_point(Point<3>({double(v % 3), double(v / 3), 0.}));
    }
    for (const auto& polygon : polygons) {
        builder->create_polygon(polygon);
    }
    builder->compute_polygon_adjacencies();
    mesh->enable_edges();
    auto tag =
        mesh->polygon_attribute_manager()
            .find_or_create_attribute<VariableAttribute, double>("tag", -1.);
    for (index_t polygon = 0; polygon < 4; ++polygon) {
        tag->set_value(polygon, polygon);
    }
    // Old polygon 0 becomes 2, 1 becomes 0, 2 becomes 3 and 3 becomes 1.
    const std::vector<index_t> old2new{2, 0, 3, 1};
    // Expected neighbours are recorded before the move with the neighbour's polygon already
    // renumbered through old2new; local edge ids are kept as they are, since the move does not
    // rotate a polygon's own vertices.
    std::vector<std::vector<PolygonEdge>> adjacency(4);
    for (index_t polygon = 0; polygon < 4; ++polygon) {
        for (local_index_t edge = 0; edge < polygons[polygon].size(); ++edge) {
            const auto adjacent = mesh->polygon_adjacent_edge({polygon, edge});
            adjacency[polygon].push_back(
                adjacent ? PolygonEdge{old2new[adjacent->polygon_id],
                                       adjacent->edge_id}
                         : PolygonEdge{NO_ID, NO_LID});
        }
    }

    // Everything recorded above is either in old numbering or already translated, so each check
    // below reads the new place through old2new[old].
    builder->permute_polygons(old2new);

    for (index_t old = 0; old < 4; ++old) {
        const auto polygon = old2new[old];
        const auto vertices = mesh->polygon_vertices(polygon);
        EXPECT_EQ(std::vector<index_t>(vertices.begin(), vertices.end()),
                  polygons[old]);
        // The tag held the old index, so after the move the new place must read back the old
        // index.
        EXPECT_EQ(tag->value(polygon), old);
        for (local_index_t edge = 0; edge < vertices.size(); ++edge) {
            const auto adjacent = mesh->polygon_adjacent_edge({polygon, edge});
            const auto expected = adjacency[old][edge];
            EXPECT_EQ(adjacent.has_value(), expected.polygon_id != NO_ID);
            if (adjacent) {
                EXPECT_EQ(adjacent->polygon_id, expected.polygon_id);
                EXPECT_EQ(adjacent->edge_id, expected.edge_id);
            }
        }
    }
    for (index_t vertex = 0; vertex < 7; ++vertex) {
        std::vector<index_t> expected;
        for (index_t old = 0; old < 4; ++old) {
            if (std::count(polygons[old].begin(), polygons[old].end(), vertex) >
                0) {
                expected.push_back(old2new[old]);
            }
        }
        // The list from polygons_around_vertex is compared unsorted, so this also expects it to
        // list polygons in ascending new index.
        std::sort(expected.begin(), expected.end());
        std::vector<index_t> around;
        for (const auto& polygon_vertex :
             mesh->polygons_around_vertex(vertex)) {
            around.push_back(polygon_vertex.polygon_id);
        }
        EXPECT_EQ(around, expected) << "vertex " << vertex;
    }

    // Deleting old polygon 0 (now 2) must release its own edges only.
    std::vector<bool> to_delete(4, false);
    to_delete[2] = true;
    builder->delete_polygons(to_delete);
    // Old polygon 0 is the quad 0-1-4-3; its edges 1-4 and 3-4 are still used by remaining
    // triangles and stay, while 0-1 and 0-3 go, leaving 8 of the 10 edges.
    EXPECT_EQ(
        testing::surface_edge_set(mesh->edges()),
        (std::set<std::array<index_t, 2>>{
            {1, 2}, {2, 5}, {1, 5}, {4, 5}, {1, 4}, {3, 4}, {4, 6}, {3, 6}}));
}

TEST(SurfacePolygonPermutation, RefusesTablesThatAreNoPermutation) {
    const auto polygons = grid_triangles(1);
    auto mesh = grid_mesh(1, polygons);
    auto builder = SurfaceMeshBuilder<3>::create(*mesh);
    // One reason to refuse per table: wrong size, a repeated target, a target out of range, and
    // NO_ID.
    for (const auto& table :
         std::vector<std::vector<index_t>>{{0}, {0, 0}, {0, 2}, {1, NO_ID}}) {
        testing::expect_invalid_input<OpenQuarnMeshException>(
            [&] { builder->permute_polygons(table); },
            "[SurfaceMeshBuilder::permute_polygons]");
    }
    // A refused table leaves the polygons exactly as they were built.
    EXPECT_EQ(all_polygons(*mesh), polygons);
}

// A shuffled grid is incoherent; its spatial order is a permutation that
// makes it coherent again, and a row-by-row grid is coherent as it is.
TEST(SpatialPolygonOrder, RestoresCoherenceOfAShuffledGrid) {
    // n = 40 gives 3 200 triangles; the unshuffled list, which runs row by row, must already pass
    // the check.
    constexpr index_t n = 40;
    auto polygons = grid_triangles(n);
    EXPECT_TRUE(has_spatially_coherent_polygon_order(*grid_mesh(n, polygons)));
    // A fixed seed makes the shuffle repeatable, so the expectations hold on every run.
    std::mt19937 random{3};
    std::shuffle(polygons.begin(), polygons.end(), random);
    auto mesh = grid_mesh(n, polygons);
    EXPECT_FALSE(has_spatially_coherent_polygon_order(*mesh));

    std::vector<index_t> identity(polygons.size());
    std::iota(identity.begin(), identity.end(), 0);
    // The identity table asks about the order as stored, so it must agree with the one-argument
    // overload.
    EXPECT_FALSE(has_spatially_coherent_polygon_order(*mesh, identity));

    const auto old2new = spatial_polygon_order(*mesh);
    // Sorting the table must give 0 to 3 199 once each, which proves it is a permutation before it
    // is used.
    auto sorted = old2new;
    std::sort(sorted.begin(), sorted.end());
    ASSERT_EQ(sorted, identity);
    EXPECT_TRUE(has_spatially_coherent_polygon_order(*mesh, old2new));
    // Applying the table must give the coherence predicted from the table alone.
    SurfaceMeshBuilder<3>::create(*mesh)->permute_polygons(old2new);
    EXPECT_TRUE(has_spatially_coherent_polygon_order(*mesh));
    testing::expect_invalid_input<OpenQuarnMeshException>(
        [&] {
            // A table of all zeros has the right size yet is no permutation, and is refused.
            has_spatially_coherent_polygon_order(
                *mesh, std::vector<index_t>(polygons.size(), 0));
        },
        "[has_spatially_coherent_polygon_order]");
}

// Polygons by the smallest rank of their vertices, ties in order, NO_ID
// last; vertex ranks along the space put a shuffled grid in spatial order.
TEST(PolygonOrderByVertexRank, SortsBySmallestRankAlongTheSpace) {
    // Smallest ranks: 0, 1, none, 2, 0.
    const Polygons small{{0, 1, 3}, {1, 2, 4}, {2, 5, 6}, {0, 4, 7}, {1, 3, 8}};
    // The 9 points of grid_mesh(2, ...) only give these triangles a place; the ordering reads
    // ranks alone. Polygons 0 and 4 share rank 0 and keep their order as 0 and 1, then polygon 1
    // takes 2, polygon 3 takes 3 and the unranked polygon 2 comes last as 4.
    auto mesh = grid_mesh(2, small);
    EXPECT_EQ(
        polygon_order_by_vertex_rank(
            *mesh, std::vector<index_t>{3, 1, NO_ID, 0, 2, NO_ID, NO_ID, 4, 0}),
        (std::vector<index_t>{0, 2, 4, 3, 1}));
    // One rank for nine vertices is refused.
    testing::expect_invalid_input<OpenQuarnMeshException>(
        [&] { polygon_order_by_vertex_rank(*mesh, std::vector<index_t>{0}); },
        "[polygon_order_by_vertex_rank]");

    constexpr index_t n = 40;
    auto polygons = grid_triangles(n);
    std::mt19937 random{3};
    std::shuffle(polygons.begin(), polygons.end(), random);
    auto grid = grid_mesh(n, polygons);
    // Points are collected in vertex order, so the result of spatial_point_order gives one rank
    // per vertex, as polygon_order_by_vertex_rank requires.
    std::vector<Point<3>> points;
    for (index_t vertex = 0; vertex < grid->nb_vertices(); ++vertex) {
        points.push_back(grid->point(vertex));
    }
    const auto ranks = spatial_point_order<3>(points);
    // Only the predicted order is checked here; the mesh itself is not moved.
    EXPECT_TRUE(has_spatially_coherent_polygon_order(
        *grid, polygon_order_by_vertex_rank(*grid, ranks)));
}

} // namespace
} // namespace quarn
