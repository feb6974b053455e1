#include <quarn/conversion/topology/detail/unique_vertices_placement.h>

#include <gtest/gtest.h>

#include <quarn/basic/log_capture.h>
#include <quarn/mesh/point_set_builder.h>
#include <quarn/model/brep_builder.h>
#include <quarn/model/section_builder.h>
#include <quarn/model/testing/model_fixtures.h>

namespace quarn {
namespace internal {
namespace {
// Unique vertices 0 and 1 of the line. Point 0 is the reference that the corner on unique vertex 0
// must end on.
const std::vector<Point<2>> POINTS{Point<2>({0., 0.}), Point<2>({1., 0.})};

// A line through unique vertices 0 and 1, then a corner at `corner_point`
// registered on unique vertex 0.
struct LineAndCorner {
    // The line is added before the corner joins unique vertex 0, so the line's vertex comes first
    // on that unique vertex and gives the reference.
    explicit LineAndCorner(const Point<2>& corner_point) {
        testing::create_unique_vertices<Section>(builder, POINTS);
        line = testing::add_line(section, builder, POINTS, {0, 1});
        corner = builder.add_corner();
        builder.corner_mesh_builder(corner)->create_point(corner_point);
        builder.set_unique_vertex({section.corner(corner).component_id(), 0},
                                  0);
    }

    Section section;
    SectionBuilder builder{section};
    uuid line;
    uuid corner;
};

// Offset 1e-3 is beyond the tolerance of inexact_equal and warns. Offset 1e-9 is still moved,
// because the move test compares exactly, but it stays silent. Offset 0 is not moved at all.
TEST(UniqueVerticesPlacement, MovesOntoFirstVertexAndWarnsOnLargeMoves) {
    struct Case {
        double offset;
        bool warned;
    };
    for (const auto& [offset, warned] :
         {Case{1e-3, true}, Case{1e-9, false}, Case{0., false}}) {
        SCOPED_TRACE(offset);
        const Point<2> away({0., offset});
        LineAndCorner model{away};
        LogCapture capture;
        colocalize_unique_vertices_cmvs(model.section, model.builder);

        // After every case the corner sits on POINTS[0], and the line vertex that gave the
        // reference is unchanged.
        EXPECT_EQ(model.section.corner(model.corner).mesh().point(0),
                  POINTS[0]);
        EXPECT_EQ(model.section.line(model.line).mesh().point(0), POINTS[0]);
        const auto warnings = capture.messages(Logger::Level::warn);
        if (!warned) {
            EXPECT_TRUE(warnings.empty());
            continue;
        }
        // Only one vertex differs from the reference, so exactly one warning.
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(
            warnings[0],
            "[ModelBuilderFromUniqueVertices::set_model_unique_vertex_point] "
            "Unique vertex 0 has cmv Corner " +
                model.corner.string() + " 0 at location [" + away.string() +
                "] which is different from reference [0 0], they will be "
                "colocalized on reference.");
    }
}

// Block vertices are skipped, so the corner, registered second, gives the reference for unique
// vertex 0. The line vertex is then moved from z = 2e-3 to z = 1e-3.
TEST(UniqueVerticesPlacement, BlockVerticesGiveNoReferenceAndStay) {
    const std::vector<Point<3>> points{
        Point<3>({0., 0., 0.}), Point<3>({1., 0., 0.}), Point<3>({0., 1., 0.}),
        Point<3>({0., 0., 1.})};
    BRep brep;
    BRepBuilder builder{brep};
    testing::create_unique_vertices<BRep>(builder, points);
    const auto block =
        testing::add_tetrahedral_block(brep, builder, points, {{0, 1, 2, 3}});
    const auto shifted = builder.add_corner();
    const Point<3> corner_point({0., 0., 1e-3});
    builder.corner_mesh_builder(shifted)->create_point(corner_point);
    builder.set_unique_vertex({brep.corner(shifted).component_id(), 0}, 0);
    const auto line = testing::add_line(brep, builder, points, {0, 1});
    // Puts the line's first vertex 1e-3 away from the corner's point, so its move warns.
    builder.line_mesh_builder(line)->set_point(0, Point<3>({0., 0., 2e-3}));

    LogCapture capture;
    colocalize_unique_vertices_cmvs(brep, builder);
    EXPECT_EQ(capture.messages(Logger::Level::warn).size(), 1u)
        << "the line vertex moved";
    // The block comes first on unique vertex 0, then the corner.
    EXPECT_EQ(brep.block(block).mesh().point(0), points[0]);
    EXPECT_EQ(brep.corner(shifted).mesh().point(0), corner_point);
    EXPECT_EQ(brep.line(line).mesh().point(0), corner_point);

    // The search takes the first vertex of each unique vertex, block
    // vertices included.
    const auto search = compute_unique_vertices_nnsearch(brep);
    // All four unique vertices have a vertex, so the search has four points. Index 0 is unique
    // vertex 0, whose first vertex is the block's.
    ASSERT_EQ(search.nb_points(), 4u);
    EXPECT_EQ(search.point(0), points[0]);
}

// Unique vertex 0 keeps no mesh vertex. The line only uses vertices 1 and 2, so point (5, 5) never
// enters the search.
TEST(UniqueVerticesPlacement, SearchLeavesOutUnusedUniqueVertices) {
    Section section;
    SectionBuilder builder{section};
    builder.create_unique_vertices(3);
    const std::vector<Point<2>> points{Point<2>({5., 5.}), Point<2>({1., 0.}),
                                       Point<2>({0., 1.})};
    testing::add_line(section, builder, points, {1, 2});
    const auto search = compute_unique_vertices_nnsearch(section);
    // Two used unique vertices give two points. Search index 0 is unique vertex 1.
    ASSERT_EQ(search.nb_points(), 2u);
    // Unique vertex 0 has no vertex: nothing stands at the origin.
    EXPECT_EQ(search.point(search.closest_neighbor(Point<2>({0.3, 0.}))),
              points[1]);
}
} // namespace
} // namespace internal
} // namespace quarn
