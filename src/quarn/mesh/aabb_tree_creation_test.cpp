/*
 * Tests create_aabb_tree on surfaces in both dimensions and on a solid. Each tree must hold one
 * element per polygon or polyhedron, and its overall box must span only the vertices that elements
 * use. Point queries must return every element whose box holds the point, in index order,
 * including points on a boundary that two boxes share.
 */
#include <quarn/mesh/aabb_tree_creation.h>

#include <type_traits>

#include <gtest/gtest.h>

#include <quarn/mesh/solid_mesh.h>
#include <quarn/mesh/solid_mesh_builder.h>
#include <quarn/mesh/surface_mesh.h>
#include <quarn/mesh/surface_mesh_builder.h>

namespace quarn {
namespace {
template <typename Dimension>
class SurfaceTreeTest : public ::testing::Test {
protected:
    static constexpr index_t dimension = Dimension::value;

    // (x, y) in the plane, (x, y, x + y) in space.
    static Point<dimension> point(double x, double y) {
        std::array<double, dimension> coordinates{};
        coordinates[0] = x;
        coordinates[1] = y;
        if constexpr (dimension == 3) {
            // Lifting (x, y) onto the plane z = x + y keeps the planar layout, so the same
            // expected query results hold in both dimensions.
            coordinates[2] = x + y;
        }
        return Point<dimension>{coordinates};
    }
};

using Dimensions = ::testing::Types<std::integral_constant<index_t, 2>,
                                    std::integral_constant<index_t, 3>>;
TYPED_TEST_SUITE(SurfaceTreeTest, Dimensions);

TYPED_TEST(SurfaceTreeTest, OneBoxPerPolygon) {
    constexpr auto dimension = TestFixture::dimension;
    auto mesh = SurfaceMesh<dimension>::create();
    EXPECT_EQ(create_aabb_tree(*mesh).nb_elements(), 0u);

    // A quad, a triangle to its right, and an isolated vertex far away
    // that no polygon uses.
    auto builder = SurfaceMeshBuilder<dimension>::create(*mesh);
    BoundingBox<dimension> used;
    for (const auto& [x, y] : std::vector<std::array<double, 2>>{
             {0, 0}, {1, 0}, {1, 1}, {0, 1}, {3, 0}}) {
        used.add_point(TestFixture::point(x, y));
        builder->create_point(TestFixture::point(x, y));
    }
    // Point 5 is used by no polygon and is kept out of `used`, so a tree that boxed every mesh
    // point would fail the max check below.
    builder->create_point(TestFixture::point(50, 50));
    builder->create_polygon({0, 1, 2, 3});
    // The triangle's box spans x from 1 to 3 and y from 0 to 1, touching the quad's box along x =
    // 1.
    builder->create_polygon({1, 4, 2});
    const auto tree = create_aabb_tree(*mesh);
    ASSERT_EQ(tree.nb_elements(), 2u);
    EXPECT_EQ(tree.bounding_box().min(), used.min());
    EXPECT_EQ(tree.bounding_box().max(), used.max())
        << "the isolated vertex is no polygon's";
    EXPECT_EQ(tree.elements_containing(TestFixture::point(.5, .5)),
              std::vector<index_t>{0});
    // x = 1 lies on both the quad box and the triangle box, so a boundary point counts as inside
    // both and both indices come back.
    EXPECT_EQ(tree.elements_containing(TestFixture::point(1, .5)),
              (std::vector<index_t>{0, 1}));
    // x = 2.5 lies beyond the quad's box (x up to 1), so only the triangle's box holds it.
    EXPECT_EQ(tree.elements_containing(TestFixture::point(2.5, .5)),
              std::vector<index_t>{1});
}

TEST(SolidTree, OneBoxPerPolyhedron) {
    // Two unit cubes stacked along z, sharing their middle face.
    auto solid = SolidMesh<3>::create();
    auto builder = SolidMeshBuilder<3>::create(*solid);
    for (const auto z : {0., 1., 2.}) {
        for (const auto& [x, y] : std::vector<std::array<double, 2>>{
                 {0, 0}, {1, 0}, {1, 1}, {0, 1}}) {
            builder->create_point(Point<3>({x, y, z}));
        }
    }
    // Faces use local indices 0 to 7 into the vertex list passed with them, so one face table
    // serves both cubes.
    const std::vector<std::vector<local_index_t>> hexahedron{
        {0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
        {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    builder->create_polyhedron({0, 1, 2, 3, 4, 5, 6, 7}, hexahedron);
    builder->create_polyhedron({4, 5, 6, 7, 8, 9, 10, 11}, hexahedron);
    const auto tree = create_aabb_tree(*solid);
    ASSERT_EQ(tree.nb_elements(), 2u);
    // The top cube's vertices reach z = 2, giving the tree box max (1, 1, 2).
    EXPECT_EQ(tree.bounding_box().max(), Point<3>({1., 1., 2.}));
    EXPECT_EQ(tree.elements_containing(Point<3>({.5, .5, 1.5})),
              std::vector<index_t>{1});
    // z = 1 is the shared face, inside both cube boxes.
    EXPECT_EQ(tree.elements_containing(Point<3>({.5, .5, 1.})),
              (std::vector<index_t>{0, 1}));
}
} // namespace
} // namespace quarn
