/*
 * Checks detail::split_vertex_fans, which gives each extra fan of polygons around a vertex its own
 * copy of that vertex and returns the (vertex, copy) pairs. Each table row builds a polygonal
 * surface, computes adjacencies and may cut some of them on one or both sides. It then compares
 * the returned pairs, the polygon vertices, the copied points and the mesh's single-fan flag. A
 * second test shows an adjacency cut clearing that flag, so that a later search does the work
 * again.
 */
#include <quarn/model/detail/vertex_fans.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <quarn/mesh/polygonal_surface.h>
#include <quarn/mesh/surface_mesh_builder.h>

namespace quarn {
namespace {
using Pairs = std::vector<std::pair<index_t, index_t>>;

struct FanCase {
    std::string name;
    std::vector<std::vector<index_t>> polygons;
    // Split vertices in creation order.
    Pairs created;
    // The polygon vertices after the split.
    std::vector<std::vector<index_t>> expected;
    // Polygon edges whose adjacency is cut on their own side only.
    std::vector<PolygonEdge> cut{};
};

TEST(SplitVertexFans, EveryFanButTheLowestGetsItsOwnVertex) {
    // Copies are numbered after the existing vertices, and the fan holding the lowest polygon
    // keeps the vertex. In the three fans row, with vertices 0 to 6, polygons 1 and 2 get 7 and 8.
    // In the two cut rows, the cut entries are the sides of the shared edge 0–2 in polygons 0 and
    // 1. Cutting one side still joins the fans, while cutting both separates vertices 0 and 2 into
    // 4 and 5.
    const std::vector<FanCase> cases{
        {"one fan through adjacency",
         {{0, 1, 2}, {0, 2, 3}},
         {},
         {{0, 1, 2}, {0, 2, 3}}},
        {"three fans in polygon order",
         {{0, 1, 2}, {0, 3, 4}, {0, 5, 6}},
         {{0, 7}, {0, 8}},
         {{0, 1, 2}, {7, 3, 4}, {8, 5, 6}}},
        {"the fan of the lowest polygon keeps the vertex, joined later",
         {{0, 1, 2}, {0, 3, 4}, {0, 2, 5}},
         {{0, 6}},
         {{0, 1, 2}, {6, 3, 4}, {0, 2, 5}}},
        {"vertices in increasing order: a bow tie at 2 then at 3",
         {{2, 0, 1}, {2, 3, 4}, {3, 5, 6}},
         {{2, 7}, {3, 8}},
         {{2, 0, 1}, {7, 3, 4}, {8, 5, 6}}},
        {"a vertex twice in one polygon is one element",
         {{0, 1, 2, 0, 3, 4}, {0, 5, 6}},
         {{0, 7}},
         {{0, 1, 2, 0, 3, 4}, {7, 5, 6}}},
        {"two closed fans at one vertex (a double cone)",
         {{0, 1, 2}, {0, 2, 3}, {0, 3, 1}, {0, 4, 5}, {0, 5, 6}, {0, 6, 4}},
         {{0, 7}},
         {{0, 1, 2}, {0, 2, 3}, {0, 3, 1}, {7, 4, 5}, {7, 5, 6}, {7, 6, 4}}},
        {"an adjacency recorded on one side still joins",
         {{0, 1, 2}, {0, 2, 3}},
         {},
         {{0, 1, 2}, {0, 2, 3}},
         {{0, 2}}},
        {"cut on both sides, the shared edge separates",
         {{0, 1, 2}, {0, 2, 3}},
         {{0, 4}, {2, 5}},
         {{0, 1, 2}, {4, 5, 3}},
         {{0, 2}, {1, 0}}}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        auto mesh = PolygonalSurface<3>::create();
        auto builder = SurfaceMeshBuilder<3>::create(*mesh);
        // Points are created up to the highest vertex index used, each at x equal to its index.
        // Distinct vertices therefore have distinct points, and a copy must match its original
        // exactly.
        index_t nb_vertices = 0;
        for (const auto& polygon : test.polygons) {
            for (const auto vertex : polygon) {
                nb_vertices = std::max(nb_vertices, vertex + 1);
            }
        }
        for (index_t v = 0; v < nb_vertices; ++v) {
            builder->create_point(Point<3>({double(v), 0., 0.}));
        }
        for (const auto& polygon : test.polygons) {
            builder->create_polygon(polygon);
        }
        // Adjacencies are computed first, so that the cuts below remove only what the row names.
        builder->compute_polygon_adjacencies();
        for (const auto& edge : test.cut) {
            builder->unset_polygon_adjacent(edge);
        }

        EXPECT_EQ(detail::split_vertex_fans(*mesh, *builder), test.created);
        for (index_t p = 0; p < test.expected.size(); ++p) {
            const auto vertices = mesh->polygon_vertices(p);
            EXPECT_EQ(std::vector<index_t>(vertices.begin(), vertices.end()),
                      test.expected[p])
                << "polygon " << p;
        }
        for (const auto& [vertex, copy] : test.created) {
            EXPECT_EQ(mesh->point(copy), mesh->point(vertex));
        }
        // Every fan has its own vertex now: the mesh says so.
        EXPECT_TRUE(mesh->single_vertex_fans_known());
    }
}

// A mesh found to have single fans is skipped by the next search, until an
// edit cuts a fan in two: the search after it must see the cut.
TEST(SplitVertexFans, ASearchAfterACutFindsTheNewFans) {
    auto mesh = PolygonalSurface<3>::create();
    auto builder = SurfaceMeshBuilder<3>::create(*mesh);
    for (index_t v = 0; v < 4; ++v) {
        builder->create_point(Point<3>({double(v), 0., 0.}));
    }
    builder->create_polygon(std::vector<index_t>{0, 1, 2});
    builder->create_polygon(std::vector<index_t>{0, 2, 3});
    builder->compute_polygon_adjacencies();
    // Two triangles sharing edge 0–2 form one fan at every vertex, so nothing is split and the
    // flag is set.
    EXPECT_TRUE(detail::split_vertex_fans(*mesh, *builder).empty());
    EXPECT_TRUE(mesh->single_vertex_fans_known());

    // Both sides of the shared edge are cut, because one side alone would still join the fans, as
    // the table shows.
    builder->unset_polygon_adjacent({0, 2});
    builder->unset_polygon_adjacent({1, 0});
    EXPECT_FALSE(mesh->single_vertex_fans_known());
    // Four vertices already exist, so the copies are 4 and 5, for vertices 0 and 2. Both go in
    // polygon 1, since polygon 0 is the lower one.
    EXPECT_EQ(detail::split_vertex_fans(*mesh, *builder),
              (Pairs{{0, 4}, {2, 5}}));
    const auto second = mesh->polygon_vertices(1);
    EXPECT_EQ(std::vector<index_t>(second.begin(), second.end()),
              (std::vector<index_t>{4, 5, 3}));
}
} // namespace
} // namespace quarn
