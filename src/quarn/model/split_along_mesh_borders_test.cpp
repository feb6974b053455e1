/*
 * Tests the vertex splitting on small hand-built models. Surfaces and blocks are created with
 * fixture helpers, adjacency across chosen edges or facets is removed, and then the split runs.
 * The checks cover which unique vertices split, that each copy is appended after the existing
 * vertices, and that each copy maps to the unique vertex of its source. The block test separates
 * two tetrahedra that share a facet.
 */
#include <quarn/model/split_along_mesh_borders.h>

#include <gtest/gtest.h>

#include <quarn/model/testing/model_fixtures.h>

namespace quarn {
namespace {
using Pairs = std::vector<std::pair<index_t, index_t>>;

// A 3 x 3 grid of unique vertices (0 to 8, row by row) cut into eight
// triangles.
std::vector<Point<2>> grid_points() {
    // Point index i sits at (i % 3, i / 3); for example, 4 is the centre (1, 1).
    std::vector<Point<2>> points;
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            points.push_back(Point<2>({double(i), double(j)}));
        }
    }
    return points;
}

// Each unit square is cut along its lower-left to upper-right diagonal: 0-4, 1-5, 3-7 and 4-8. The
// middle column edges 1-4 and 4-7 are each shared by two triangles.
const std::vector<std::vector<index_t>> GRID_TRIANGLES{
    {0, 1, 4}, {0, 4, 3}, {1, 2, 5}, {1, 5, 4},
    {3, 4, 7}, {3, 7, 6}, {4, 5, 8}, {4, 8, 7}};

// Cuts the adjacency across the mesh edges joining the given unique
// vertex pairs.
void cut(Section& section, SectionBuilder& builder, const uuid& surface,
         const std::vector<std::array<index_t, 2>>& pairs) {
    // Each unique vertex is mapped to its first mesh vertex on the surface; at(0) throws if it has
    // none there. Each polygon edge returned for that vertex pair then loses its adjacency.
    const auto& mesh = section.surface(surface).mesh();
    auto mesh_builder = builder.surface_mesh_builder(surface);
    for (const auto& [a, b] : pairs) {
        const auto v0 = section.component_mesh_vertices(a, surface).at(0);
        const auto v1 = section.component_mesh_vertices(b, surface).at(0);
        for (const auto& edge : mesh.polygons_from_edge_vertices(v0, v1)) {
            mesh_builder->unset_polygon_adjacent(edge);
        }
    }
}

TEST(SplitAlongSurfaceMeshBorders, ThroughCutSplitsDanglingCutDoesNot) {
    const auto points = grid_points();
    struct Case {
        const char* name;
        std::vector<std::array<index_t, 2>> cut;
        std::vector<index_t> split_vertices;
    };
    // The expected vertices are compared one by one with the pairs, in output order.
    const Case cases[] = {
        // The middle column 1-4-7 crosses the whole surface.
        {"through", {{1, 4}, {4, 7}}, {1, 4, 7}},
        // 1-4 only: 1 is on the border and splits, the tip 4 does not.
        {"dangling", {{1, 4}}, {1}},
        {"none", {}, {}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        Section section;
        SectionBuilder builder{section};
        testing::create_unique_vertices<Section>(builder, points);
        const auto surface =
            testing::add_surface(section, builder, points, GRID_TRIANGLES);
        cut(section, builder, surface, test.cut);
        const auto pairs =
            detail::SplitAlongSurfaceMeshBorders<Section>{section, builder}
                .split_all_surfaces();
        ASSERT_EQ(pairs.size(), test.split_vertices.size());
        const auto id = section.surface(surface).component_id();
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            EXPECT_EQ(section.unique_vertex(pairs[i].first),
                      test.split_vertices[i]);
            EXPECT_EQ(pairs[i].second,
                      (ComponentMeshVertex{id, 9 + index_t(i)}))
                << "copies are appended";
            EXPECT_EQ(section.unique_vertex(pairs[i].second),
                      test.split_vertices[i])
                << "the copy is registered on the same unique vertex";
        }
    }
}

// Two triangles meet only at point 0, forming a bow-tie. Point 0 is split: the mesh has 5
// vertices, so the copy is 5. The second triangle's first corner now uses the copy, which keeps
// the original position.
TEST(RepairNonManifoldVertices, BowTieVertexSplits) {
    const std::vector<Point<3>> points{
        Point<3>({0., 0., 0.}), Point<3>({1., 0., 0.}), Point<3>({0., 1., 0.}),
        Point<3>({-1., 0., 0.}), Point<3>({0., -1., 0.})};
    BRep brep;
    BRepBuilder builder{brep};
    testing::create_unique_vertices<BRep>(builder, points);
    const auto surface =
        testing::add_surface(brep, builder, points, {{0, 1, 2}, {0, 3, 4}});
    const auto created = detail::repair_non_manifold_vertices(
        brep, builder, brep.surface(surface));
    EXPECT_EQ(created, (Pairs{{0, 5}}));
    const auto& mesh = brep.surface(surface).mesh();
    EXPECT_EQ(mesh.polygon_vertex({1, 0}), 5u);
    EXPECT_EQ(mesh.point(5), points[0]);
    EXPECT_EQ(brep.unique_vertex({brep.surface(surface).component_id(), 5}),
              0u);
}

TEST(RepairNonManifoldVertices, ConstModelOverloadEditsThroughBuilder) {
    // Two triangles touching at unique vertex 0 only, plus a third one
    // hanging on the second: the fan of triangle 0 keeps vertex 0, the fan
    // of the two others gets the copy.
    const std::vector<Point<2>> points{
        Point<2>({0., 0.}),  Point<2>({1., 0.}),  Point<2>({0., 1.}),
        Point<2>({-1., 0.}), Point<2>({0., -1.}), Point<2>({-1., -1.})};
    Section section;
    SectionBuilder builder{section};
    testing::create_unique_vertices<Section>(builder, points);
    const auto surface = testing::add_surface(
        section, builder, points, {{0, 1, 2}, {0, 3, 4}, {3, 5, 4}});
    // A const reference selects the const-model overload, so every edit has to go through
    // `builder`.
    const Section& reader = section;
    const auto created = detail::repair_non_manifold_vertices(
        reader, builder, reader.surface(surface));
    // 6 points exist, so the copy gets index 6.
    EXPECT_EQ(created, (Pairs{{0, 6}}));
    const auto& mesh = section.surface(surface).mesh();
    EXPECT_EQ(mesh.polygon_vertex({0, 0}), 0u);
    EXPECT_EQ(mesh.polygon_vertex({1, 0}), 6u);
    EXPECT_EQ(section.component_mesh_vertices(0, surface),
              (std::vector<index_t>{0, 6}))
        << "the copy is registered on the same unique vertex";
}

TEST(SplitAlongBlockMeshBorders, FacetWithoutAdjacencySeparatesBlocks) {
    // Point 0 is an apex above the base 1-2-3 at z = 0, and point 4 is below it. The two
    // tetrahedra share the facet 1-2-3.
    const std::vector<Point<3>> points{
        Point<3>({0., 0., 1.}), Point<3>({0., 0., 0.}), Point<3>({1., 0., 0.}),
        Point<3>({0., 1., 0.}), Point<3>({0., 0., -1.})};
    BRep brep;
    BRepBuilder builder{brep};
    testing::create_unique_vertices<BRep>(builder, points);
    const auto block = testing::add_tetrahedral_block(
        brep, builder, points, {{1, 2, 3, 0}, {2, 1, 3, 4}});
    const auto& mesh = brep.block(block).mesh();
    auto mesh_builder = builder.block_mesh_builder(block);
    // Only the shared facet of each tetrahedron is off the border, so this removes the one
    // adjacency that joins the two polyhedra.
    for (index_t p = 0; p < 2; ++p) {
        for (local_index_t f = 0; f < 4; ++f) {
            if (!mesh.is_polyhedron_facet_on_border({p, f})) {
                mesh_builder->unset_polyhedron_adjacent({p, f});
            }
        }
    }
    const auto pairs =
        detail::SplitAlongBlockMeshBorders{brep, builder}.split_all_blocks();
    // 5 vertices plus one copy for each of the 3 shared vertices gives 8.
    EXPECT_EQ(pairs.size(), 3u) << "the three vertices of the shared facet";
    EXPECT_EQ(mesh.nb_vertices(), 8u);
    for (const auto& [existing, copy] : pairs) {
        EXPECT_EQ(brep.unique_vertex(existing), brep.unique_vertex(copy));
    }
    // The two tetrahedra share no vertex any more.
    const auto first = mesh.polyhedron_vertices(0);
    for (const auto vertex : mesh.polyhedron_vertices(1)) {
        EXPECT_EQ(std::find(first.begin(), first.end(), vertex), first.end());
    }
}
} // namespace
} // namespace quarn
