/*
 * Checks SurfaceIdentifier in both dimensions on five polygons forming three parts: the order and
 * grouping of the parts, and that a shared edge keeps its polygons joined while either side still
 * records the adjacency.
 */
#include <quarn/mesh/surface_identifier.h>

#include <type_traits>

#include <gtest/gtest.h>

#include <quarn/mesh/surface_mesh.h>
#include <quarn/mesh/surface_mesh_builder.h>

namespace quarn {
namespace {
using Parts = std::vector<std::vector<index_t>>;

template <typename Dimension>
class SurfaceIdentifierTest : public ::testing::Test {
protected:
    static constexpr index_t dimension = Dimension::value;

    // Polygons 1 and 2 (a square cut in two triangles) form one part,
    // quads 0 and 3 (side by side) another; triangle 4 touches the square
    // at vertex 0 only, which joins nothing.
    SurfaceIdentifierTest()
        : mesh(SurfaceMesh<dimension>::create()),
          builder(SurfaceMeshBuilder<dimension>::create(*mesh)) {
        builder->create_vertices(12);
        builder->create_polygon({4, 5, 6, 7});
        builder->create_polygon({0, 1, 2});
        builder->create_polygon({0, 2, 3});
        builder->create_polygon({5, 8, 9, 6});
        builder->create_polygon({0, 10, 11});
        // Adjacencies must be computed here, since identification reads only the stored adjacency,
        // never shared vertices.
        builder->compute_polygon_adjacencies();
    }

    std::unique_ptr<SurfaceMesh<dimension>> mesh;
    std::unique_ptr<SurfaceMeshBuilder<dimension>> builder;
};

using Dimensions = ::testing::Types<std::integral_constant<index_t, 2>,
                                    std::integral_constant<index_t, 3>>;
TYPED_TEST_SUITE(SurfaceIdentifierTest, Dimensions);

TYPED_TEST(SurfaceIdentifierTest, PartsBySmallestPolygon) {
    detail::SurfaceIdentifier<TestFixture::dimension> identifier{*this->mesh};
    EXPECT_TRUE(identifier.identified_connected_polygons().empty());
    EXPECT_EQ(identifier.identify_polygons(), 3u);
    // Part {0, 3} comes first because its smallest polygon 0 is below 1; triangle 4 shares only
    // vertex 0 with the square and so stands alone.
    EXPECT_EQ(identifier.identified_connected_polygons(),
              (Parts{{0, 3}, {1, 2}, {4}}));
}

TYPED_TEST(SurfaceIdentifierTest, OneSidedAdjacencyStillJoins) {
    // Edge 2 of triangle 1 (2-0) is the diagonal shared with triangle 2.
    ASSERT_EQ(this->mesh->polygon_adjacent({1, 2}), index_t{2});
    // Only triangle 1's side of the diagonal is cleared; triangle 2 still names 1, so the two stay
    // joined.
    this->builder->unset_polygon_adjacent({1, 2});
    detail::SurfaceIdentifier<TestFixture::dimension> identifier{*this->mesh};
    identifier.identify_polygons();
    EXPECT_EQ(identifier.identified_connected_polygons(),
              (Parts{{0, 3}, {1, 2}, {4}}));

    ASSERT_EQ(this->mesh->polygon_adjacent({2, 0}), index_t{1});
    this->builder->unset_polygon_adjacent({2, 0});
    // With both sides cleared, the diagonal joins nothing and the square splits into two
    // single-polygon parts, giving 4 parts in all.
    EXPECT_EQ(identifier.identify_polygons(), 4u);
    EXPECT_EQ(identifier.identified_connected_polygons(),
              (Parts{{0, 3}, {1}, {2}, {4}}));
}
} // namespace
} // namespace quarn
