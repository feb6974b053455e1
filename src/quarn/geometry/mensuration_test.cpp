/*
 * Checks signed and unsigned tetrahedron volumes, triangle and polygon normals and areas in the
 * plane and in space, and point-to-segment distances and projections, using the unit points O, X,
 * Y and Z.
 */
#include <quarn/geometry/mensuration.h>

#include <vector>

#include <gtest/gtest.h>

#include <quarn/geometry/distance.h>

namespace quarn {
namespace {
const Point<3> O{{0., 0., 0.}};
const Point<3> X{{1., 0., 0.}};
const Point<3> Y{{0., 1., 0.}};
const Point<3> Z{{0., 0., 1.}};

TEST(Mensuration, TetrahedronSignFollowsTheRightHandNormal) {
    // (O, X, Y) has normal +z; Z lies on that side.
    EXPECT_DOUBLE_EQ(tetrahedron_signed_volume({O, X, Y, Z}), 1. / 6.);
    // Swapping X and Y turns the base normal to -z, which puts Z behind it and flips the sign.
    EXPECT_DOUBLE_EQ(tetrahedron_signed_volume({O, Y, X, Z}), -1. / 6.);
    EXPECT_DOUBLE_EQ(tetrahedron_volume({O, Y, X, Z}), 1. / 6.);
    // The repeated corner makes one edge coincide with another, so the triple product is exactly
    // zero.
    EXPECT_EQ(tetrahedron_signed_volume({O, X, Y, X}), 0.)
        << "degenerate input gives zero, no exception";
}

TEST(Mensuration, NormalsAndAreas) {
    EXPECT_EQ(triangle_normal({O, X, Y}).value(), Vector<3>({0., 0., 1.}));
    // O, X and 2X are collinear, so no normal exists.
    EXPECT_FALSE(triangle_normal({O, X, X * 2.}).has_value());
    EXPECT_DOUBLE_EQ(triangle_area(Triangle<3>{O, X, Y}), 0.5);
    // These corners turn clockwise, so the signed area is negative.
    EXPECT_DOUBLE_EQ(
        triangle_signed_area(Triangle<2>{Point<2>({0., 0.}), Point<2>({0., 1.}),
                                         Point<2>({1., 0.})}),
        -0.5);

    // A non-planar quadrilateral: the Newell normal averages the two
    // triangles.
    const std::vector<Point<3>> quad{O, Point<3>({2., 0., 0.}),
                                     Point<3>({2., 2., 0.}),
                                     Point<3>({0., 2., 0.})};
    // A side-2 square in z = 0, counter-clockwise seen from +z, has normal +z and an area of 4 by
    // both the 3D and the 2D paths.
    EXPECT_EQ(polygon_normal(quad).value(), Vector<3>({0., 0., 1.}));
    EXPECT_DOUBLE_EQ(polygon_area<3>(quad), 4.);
    const std::vector<Point<2>> square{Point<2>({0., 0.}), Point<2>({2., 0.}),
                                       Point<2>({2., 2.}), Point<2>({0., 2.})};
    EXPECT_DOUBLE_EQ(polygon_area<2>(square), 4.);
    // With a repeated corner the three points are collinear, so the normal is empty.
    EXPECT_FALSE(polygon_normal({O, X, X}).has_value());
}

TEST(Distance, PointToSegment) {
    const Segment<2> segment{Point<2>({0., 0.}), Point<2>({4., 0.})};
    // (1, 3) projects inside the segment, at (1, 0), giving distance 3. (7, 4) lies beyond the end
    // (4, 0), giving sqrt(9 + 16) = 5.
    EXPECT_DOUBLE_EQ(point_segment_distance(Point<2>({1., 3.}), segment), 3.);
    EXPECT_DOUBLE_EQ(point_segment_distance(Point<2>({7., 4.}), segment), 5.);
    EXPECT_DOUBLE_EQ(point_point_distance(X, Y), std::sqrt(2.));
    const Segment<3> point_like{X, X};
    // A zero-length segment projects every point onto its single point.
    EXPECT_EQ(point_segment_projection(Y, point_like), X);
}
} // namespace
} // namespace quarn
