/*
 * Checks the barycentric helpers on the unit-axis points O, X, Y and Z. For segments it covers an
 * interior case and a clamped case, and for triangles a point off the plane and a point outside.
 * It also covers the degenerate fallbacks for triangles and tetrahedra. expect_weights compares
 * each weight with an absolute tolerance of 1e-12.
 */
#include <quarn/geometry/barycentric_coordinates.h>

#include <gtest/gtest.h>

namespace quarn {
namespace {
template <std::size_t n>
void expect_weights(const std::array<double, n>& actual,
                    const std::array<double, n>& expected) {
    for (std::size_t i = 0; i < n; ++i) {
        EXPECT_NEAR(actual[i], expected[i], 1e-12) << "weight " << i;
    }
}

const Point<3> O{{0., 0., 0.}};
const Point<3> X{{1., 0., 0.}};
const Point<3> Y{{0., 1., 0.}};
const Point<3> Z{{0., 0., 1.}};

TEST(BarycentricCoordinates, Segment) {
    const Segment<3> segment{O, X * 4.};
    // A quarter of the way: 3/4 on the first end.
    expect_weights(
        safe_segment_barycentric_coordinates(Point<3>({1., 2., 0.}), segment),
        {0.75, 0.25});
    // This point projects past the far end: t = 9/4 is clamped to 1.
    expect_weights(
        safe_segment_barycentric_coordinates(Point<3>({9., 0., 0.}), segment),
        {0., 1.});
}

TEST(BarycentricCoordinates, Triangle) {
    const Triangle<3> triangle{O, X, Y};
    expect_weights(safe_triangle_barycentric_coordinates(
                       Point<3>({0.25, 0.5, 7.}), triangle),
                   {0.25, 0.25, 0.5});
    const Triangle<2> plane{Point<2>({0., 0.}), Point<2>({2., 0.}),
                            Point<2>({0., 2.})};
    // (2,2) lies outside the triangle, giving w1 = w2 = 1 and w0 = -1. The non-degenerate path
    // does not clamp.
    expect_weights(
        safe_triangle_barycentric_coordinates(Point<2>({2., 2.}), plane),
        {-1., 1., 1.});
    // Collinear corners: weights on the longest edge (corners 0 and 2).
    const Triangle<3> flat{O, X, X * 2.};
    expect_weights(
        safe_triangle_barycentric_coordinates(Point<3>({0.5, 1., 0.}), flat),
        {0.75, 0., 0.25});
}

TEST(BarycentricCoordinates, Tetrahedron) {
    const Tetrahedron tetrahedron{O, X, Y, Z};
    // For the unit-corner tetrahedron, weights 1 to 3 equal the coordinates, and w0 = 1 - 0.6 =
    // 0.4.
    expect_weights(safe_tetrahedron_barycentric_coordinates(
                       Point<3>({0.1, 0.2, 0.3}), tetrahedron),
                   {0.4, 0.1, 0.2, 0.3});
    // Flat tetrahedron: the weights of its largest facet (O, X, Y here).
    const Tetrahedron flat{O, X, Y, Point<3>({0.2, 0.2, 0.})};
    // The fourth corner lies in z = 0, so the determinant is 0. The facet areas are 0.6, 0.2, 0.2
    // and 1, so facet O, X, Y wins.
    expect_weights(safe_tetrahedron_barycentric_coordinates(
                       Point<3>({0.5, 0.25, 0.}), flat),
                   {0.25, 0.5, 0.25, 0.});
}
} // namespace
} // namespace quarn
