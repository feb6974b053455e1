#include <quarn/conversion/features/detail/sharp_features_search.h>

#include <array>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <quarn/basic/testing/expect_exception.h>
#include <quarn/conversion/common/quarn_conversion_exception.h>
#include <quarn/model/brep.h>
#include <quarn/model/brep_builder.h>
#include <quarn/model/section.h>
#include <quarn/model/section_builder.h>
#include <quarn/model/testing/model_fixtures.h>

namespace quarn {
namespace {
Point<3> p3(double x, double y, double z) {
    return Point<3>({x, y, z});
}

// A surface of columns x rows unit squares, each cut along the diagonal
// from its lower left corner; vertex (i, j) is j (columns + 1) + i and
// lies at height height(j).
template <typename Height>
std::vector<Point<3>> grid_points(index_t columns, index_t rows,
                                  const Height& height) {
    std::vector<Point<3>> points;
    for (index_t j = 0; j <= rows; ++j) {
        for (index_t i = 0; i <= columns; ++i) {
            points.push_back(p3(i, j, height(j)));
        }
    }
    return points;
}

std::vector<std::vector<index_t>> grid_triangles(index_t columns,
                                                 index_t rows) {
    std::vector<std::vector<index_t>> triangles;
    const auto row = columns + 1;
    for (index_t j = 0; j < rows; ++j) {
        for (index_t i = 0; i < columns; ++i) {
            const auto c = j * row + i;
            triangles.push_back({c, c + 1, c + row + 1});
            triangles.push_back({c, c + row + 1, c + row});
        }
    }
    return triangles;
}

struct GridModel {
    BRep brep;
    uuid surface;

    GridModel(const std::vector<Point<3>>& points,
              const std::vector<std::vector<index_t>>& triangles) {
        BRepBuilder builder{brep};
        testing::create_unique_vertices<BRep>(builder, points);
        surface = testing::add_surface(brep, builder, points, triangles);
    }
};

std::vector<PolygonEdge> sharp_edges_of(const BRep& brep, double angle,
                                        index_t nb_threads = 0) {
    const auto found = internal::find_sharp_surface_edges(
        brep, internal::sharpness_threshold(angle, "test"), nb_threads);
    EXPECT_EQ(found.size(), brep.nb_surfaces());
    return found.empty() ? std::vector<PolygonEdge>{} : found.front().edges;
}

TEST(SharpnessThreshold, AngleIsCheckedAndTurnedIntoACosine) {
    // A right angle is the limit between sharp and blunt at 90 degrees.
    EXPECT_NEAR(internal::sharpness_threshold(90, "op"), 0, 1e-15);
    EXPECT_DOUBLE_EQ(internal::sharpness_threshold(180, "op"), 1);
    EXPECT_DOUBLE_EQ(internal::sharpness_threshold(0, "op"), -1);
    for (const auto angle :
         {std::numeric_limits<double>::quiet_NaN(), -1e-9, 180.5, 360.}) {
        testing::expect_invalid_input<QuarnConversionModelException>(
            [angle] { internal::sharpness_threshold(angle, "op"); },
            "[op] The angle must be between 0 and 180 degrees, not ");
    }
}

TEST(SharpSurfaceEdges, FlatSurfaceIsSharpOnlyAtHalfTurn) {
    const GridModel model{grid_points(3, 2, [](index_t) { return 0.; }),
                          grid_triangles(3, 2)};
    for (const auto angle : {0., 45., 90., 179.9}) {
        SCOPED_TRACE(angle);
        EXPECT_TRUE(sharp_edges_of(model.brep, angle).empty());
    }
    // At 180 degrees every inner edge counts, once: 3 x 2 diagonals, 2 x 2
    // vertical and 3 x 1 horizontal inner edges.
    EXPECT_EQ(sharp_edges_of(model.brep, 180).size(), 6u + 4u + 3u);
}

TEST(SharpSurfaceEdges, DegeneratePolygonBorrowsTheNormalOfItsFirstNeighbour) {
    // A right-angled fold along the y axis. D is a flat sliver on the fold:
    // its edge 0 touches L (horizontal), its edges 1 and 2 touch R1 and R2
    // (vertical). D takes the normal of L, so the fold runs between D and
    // the R triangles and the edge between L and D is smooth.
    const std::vector<Point<3>> points{p3(0, 0, 0), p3(0, 2, 0), p3(0, 1, 0),
                                       p3(-1, 1, 0), p3(0, 1, 1)};
    enum : index_t { A, B, M, P, Q };
    const GridModel model{points, {{B, A, P}, {A, B, M}, {M, B, Q}, {A, M, Q}}};
    const std::vector<PolygonEdge> expected{{1, 1}, {1, 2}};
    EXPECT_EQ(sharp_edges_of(model.brep, 100), expected);
    EXPECT_TRUE(sharp_edges_of(model.brep, 80).empty());
}

TEST(SharpSurfaceEdges, InactiveSurfaceIsNotSearched) {
    GridModel model{grid_points(2, 2, [](index_t j) { return j % 2 * 1.; }),
                    grid_triangles(2, 2)};
    EXPECT_EQ(sharp_edges_of(model.brep, 100).size(), 2u) << "the crest";
    BRepBuilder{model.brep}.set_surface_active(model.surface, false);
    EXPECT_TRUE(sharp_edges_of(model.brep, 100).empty());
}

TEST(SharpFeaturesSearch, ResultsDoNotDependOnTheThreadCount) {
    // A corrugated sheet: rows of vertices alternately at height 0 and 1,
    // so that every inner row is a right-angled crest or trough, on more
    // polygons than one parallel range holds.
    const index_t columns = 100;
    const index_t rows = 100;
    const GridModel sheet{
        grid_points(columns, rows, [](index_t j) { return j % 2 * 1.; }),
        grid_triangles(columns, rows)};
    const auto one = sharp_edges_of(sheet.brep, 100, 1);
    EXPECT_EQ(one.size(), columns * (rows - 1));
    EXPECT_EQ(sharp_edges_of(sheet.brep, 100, 2), one);
    for (std::size_t k = 1; k < one.size(); ++k) {
        ASSERT_LT(one[k - 1], one[k]) << "in order";
    }

    // A zigzag line turning by a right angle at each inner vertex.
    const index_t nb_vertices = 10001;
    std::vector<Point<2>> points;
    std::vector<index_t> chain;
    for (index_t v = 0; v < nb_vertices; ++v) {
        points.push_back(Point<2>({double(v), double(v % 2)}));
        chain.push_back(v);
    }
    Section section;
    SectionBuilder builder{section};
    testing::create_unique_vertices<Section>(builder, points);
    testing::add_line(section, builder, points, chain);
    const auto threshold = internal::sharpness_threshold(100, "test");
    const auto lines_one =
        internal::find_sharp_line_vertices(section, threshold, 1);
    const auto lines_two =
        internal::find_sharp_line_vertices(section, threshold, 2);
    ASSERT_EQ(lines_one.size(), 1u);
    ASSERT_EQ(lines_two.size(), 1u);
    std::vector<index_t> inner;
    for (index_t v = 1; v + 1 < nb_vertices; ++v) {
        inner.push_back(v);
    }
    EXPECT_EQ(lines_one[0].vertices, inner);
    EXPECT_EQ(lines_two[0].vertices, inner);
}

TEST(SharpLineVertices, OnlyVerticesOfTwoEdgesTurningEnoughAreSharp) {
    // A star: three edges meet at the centre 0, each at a right angle or
    // more from the others; the branch to 3 goes on to 4 with a right
    // turn at 3, and 4 to 5 straight on.
    const std::vector<Point<2>> points{Point<2>({0, 0}),  Point<2>({1, 0}),
                                       Point<2>({0, 1}),  Point<2>({-1, 0}),
                                       Point<2>({-1, 1}), Point<2>({-1, 2})};
    Section section;
    SectionBuilder builder{section};
    testing::create_unique_vertices<Section>(builder, points);
    const auto star = builder.add_line();
    {
        auto mesh = builder.line_mesh_builder(star);
        for (const auto& point : points) {
            mesh->create_point(point);
        }
        for (const auto& [from, to] : std::vector<std::array<index_t, 2>>{
                 {0, 1}, {0, 2}, {0, 3}, {3, 4}, {4, 5}}) {
            mesh->create_edge(from, to);
        }
    }
    const auto straight =
        testing::add_line(section, builder, points, {1, 0, 3});
    struct Case {
        double angle;
        std::vector<index_t> star;
        std::vector<index_t> straight;
    };
    for (const auto& [angle, in_star, in_straight] :
         {Case{100, {3}, {}}, Case{80, {}, {}}, Case{180, {3, 4}, {1}}}) {
        SCOPED_TRACE(angle);
        const auto found = internal::find_sharp_line_vertices(
            section, internal::sharpness_threshold(angle, "test"));
        ASSERT_EQ(found.size(), 2u);
        EXPECT_EQ(found[0].line, star);
        EXPECT_EQ(found[0].vertices, in_star) << "the centre is never tested";
        EXPECT_EQ(found[1].line, straight);
        EXPECT_EQ(found[1].vertices, in_straight);
    }
    builder.set_line_active(star, false);
    const auto found = internal::find_sharp_line_vertices(
        section, internal::sharpness_threshold(180, "test"));
    EXPECT_TRUE(found[0].vertices.empty()) << "inactive";
}

TEST(SharpLineVertices, ZeroLengthEdgeAtATestedVertexThrows) {
    const std::vector<Point<2>> points{Point<2>({0, 0}), Point<2>({1, 0}),
                                       Point<2>({1, 0}), Point<2>({2, 1})};
    Section section;
    SectionBuilder builder{section};
    testing::create_unique_vertices<Section>(builder, points);
    testing::add_line(section, builder, points, {0, 1, 2, 3});
    testing::expect_invalid_input<OpenQuarnGeometryException>(
        [&section] {
            internal::find_sharp_line_vertices(
                section, internal::sharpness_threshold(100, "test"));
        },
        "[Point::operator/] Cannot divide Point by something close to zero");
}
} // namespace
} // namespace quarn
