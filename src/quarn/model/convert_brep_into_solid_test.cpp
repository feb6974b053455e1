/*
 * Builds two tetrahedral blocks that share a face, then checks the merged solid's type, its vertex
 * numbering, the polyhedron correspondences, and that the blocks are not glued together.
 */
#include <quarn/model/convert_brep_into_solid.h>

#include <gtest/gtest.h>

#include <quarn/model/testing/model_fixtures.h>

namespace quarn {
namespace {
TEST(ConvertBRepIntoSolid, CorrespondencesAreExact) {
    const std::vector<Point<3>> points{
        Point<3>({0., 0., 1.}),  Point<3>({0., 0., 0.}),
        Point<3>({1., 0., 0.}),  Point<3>({0., 1., 0.}),
        Point<3>({0., 0., -1.}), Point<3>({9., 9., 9.})};
    BRep brep;
    BRepBuilder builder{brep};
    testing::create_unique_vertices<BRep>(builder, points);
    // Two blocks sharing the triangle (1, 2, 3); unique vertex 5 unused.
    const auto above =
        testing::add_tetrahedral_block(brep, builder, points, {{1, 2, 3, 0}});
    const auto below =
        testing::add_tetrahedral_block(brep, builder, points, {{2, 1, 3, 4}});

    const auto converted = convert_brep_into_solid(brep);
    const auto& solid = *converted.solid;
    EXPECT_EQ(solid.type_name(), MeshType{"TetrahedralSolid3D"});
    // Unique vertex 5 is used by no block, so it gets no solid vertex.
    EXPECT_EQ(converted.unique_vertices, (std::vector<index_t>{0, 1, 2, 3, 4}));
    EXPECT_THROW(converted.solid_vertices.at(5), std::out_of_range);
    ASSERT_EQ(solid.nb_polyhedra(), 2u);
    // Block below is converted second, so its only polyhedron becomes solid polyhedron 1.
    EXPECT_EQ(converted.block_polyhedra[1], (MeshElement{below, 0}));
    EXPECT_EQ(converted.solid_polyhedra.at(MeshElement{above, 0}), 0u);
    for (index_t p = 0; p < 2; ++p) {
        for (local_index_t f = 0; f < 4; ++f) {
            EXPECT_TRUE(solid.is_polyhedron_facet_on_border({p, f}))
                << "blocks are not glued";
        }
    }
    // Solid vertex of unique vertex u sits at u's place.
    for (const auto& [unique_vertex, vertex] : converted.solid_vertices) {
        EXPECT_EQ(solid.point(vertex), points[unique_vertex]);
    }
    const auto vertices = solid.polyhedron_vertices(1);
    // Local vertex 3 of below's tetrahedron is unique vertex 4. The solid keeps the local vertex
    // order, so its solid vertex maps back to 4.
    EXPECT_EQ(converted.unique_vertices[vertices[3]], 4u);
}
} // namespace
} // namespace quarn
