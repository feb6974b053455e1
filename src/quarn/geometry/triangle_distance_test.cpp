/*
 * Checks point_triangle_projection and point_triangle_distance three ways: one query in each of
 * the seven regions of a right triangle, a brute-force scan of sampled points of a plane triangle,
 * and triangles whose corners are collinear or repeated.
 */
#include <quarn/geometry/triangle_distance.h>

#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include <quarn/geometry/distance.h>
#include <quarn/geometry/vector.h>

namespace quarn {
namespace {
TEST(TriangleDistance, EachRegionOfTheTriangle) {
    // Right triangle in the plane z = 0; each query lies in another region.
    const Triangle<3> triangle{Point<3>({0., 0., 0.}), Point<3>({4., 0., 0.}),
                               Point<3>({0., 4., 0.})};
    struct Case {
        const char* region;
        Point<3> query;
        Point<3> closest;
    };
    // Queries with a non-zero z check that the height above the plane adds to the distance but not
    // to the projection.
    const std::vector<Case> cases{
        {"interior", Point<3>({1., 1., 3.}), Point<3>({1., 1., 0.})},
        {"corner a", Point<3>({-1., -2., 0.}), Point<3>({0., 0., 0.})},
        {"corner b", Point<3>({6., -1., 1.}), Point<3>({4., 0., 0.})},
        {"corner c", Point<3>({-1., 5., 0.}), Point<3>({0., 4., 0.})},
        {"edge ab", Point<3>({2., -3., 0.}), Point<3>({2., 0., 0.})},
        {"edge ca", Point<3>({-2., 1., -1.}), Point<3>({0., 1., 0.})},
        {"edge bc", Point<3>({3., 3., 0.}), Point<3>({2., 2., 0.})},
    };
    for (const auto& [region, query, closest] : cases) {
        SCOPED_TRACE(region);
        const auto projection = point_triangle_projection(query, triangle);
        // Projections are compared by their distance apart, with 1e-12 of slack for rounding in
        // the divisions.
        EXPECT_NEAR(point_point_distance(projection, closest), 0., 1e-12);
        EXPECT_NEAR(point_triangle_distance(query, triangle),
                    point_point_distance(query, closest), 1e-12);
    }
}

TEST(TriangleDistance, NeverBeatenBySamplesOfThePlaneTriangle) {
    // Brute force in the plane: the closest of a dense set of points of
    // the triangle is never closer than the projection.
    const Triangle<2> triangle{Point<2>({0., 0.}), Point<2>({3., 1.}),
                               Point<2>({1., 2.})};
    std::mt19937 random{11};
    std::uniform_real_distribution<double> coordinate{-2., 5.};
    for (int query = 0; query < 50; ++query) {
        const Point<2> point{{coordinate(random), coordinate(random)}};
        const auto distance = point_triangle_distance(point, triangle);
        double sampled = std::numeric_limits<double>::infinity();
        constexpr int STEPS = 60;
        for (int i = 0; i <= STEPS; ++i) {
            for (int j = 0; i + j <= STEPS; ++j) {
                const auto u = static_cast<double>(i) / STEPS;
                // Barycentric steps of 1/60 with i + j <= 60 keep every sample inside the
                // triangle, so no sample can beat the true closest point.
                const auto v = static_cast<double>(j) / STEPS;
                const auto sample = triangle.vertices[0] * (1. - u - v) +
                                    triangle.vertices[1] * u +
                                    triangle.vertices[2] * v;
                sampled =
                    std::min(sampled, point_point_distance(point, sample));
            }
        }
        EXPECT_LE(distance, sampled + 1e-12);
        // The true closest point lies within one sample spacing of some sample, so the best sample
        // is at most about that much farther than the projection.
        EXPECT_GE(distance, sampled - 0.1) << "samples are 0.07 apart";
    }
}

TEST(TriangleDistance, DegenerateTrianglesUseTheirEdges) {
    const Point<3> query{{1., 1., 0.}};
    // Collinear corners, a repeated corner, a single point.
    const std::vector<Triangle<3>> degenerate{
        {Point<3>({0., 0., 0.}), Point<3>({4., 0., 0.}),
         Point<3>({2., 0., 0.})},
        {Point<3>({0., 0., 0.}), Point<3>({4., 0., 0.}),
         Point<3>({4., 0., 0.})},
        {Point<3>({1., 0., 0.}), Point<3>({1., 0., 0.}),
         Point<3>({1., 0., 0.})},
    };
    for (const auto& triangle : degenerate) {
        // For each triangle the nearest point to (1,1,0) is (1,0,0): on the x-axis segment for the
        // first two and the single point for the third. That gives a distance of exactly 1.
        EXPECT_DOUBLE_EQ(point_triangle_distance(query, triangle), 1.);
    }
}
} // namespace
} // namespace quarn
