#include <quarn/geometry/spatial_order.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <random>

#include <gtest/gtest.h>

#include <quarn/basic/openquarn_exception.h>
#include <quarn/basic/testing/expect_exception.h>
#include <quarn/geometry/distance.h>

namespace quarn {
namespace {
using P2 = Point<2>;
using P3 = Point<3>;

// Four corners of a square in Z-order (x is the low bit), the first one
// given twice: equal keys keep their order.
TEST(SpatialPointOrder, FollowsTheZCurveAndKeepsEqualKeysInOrder) {
    const std::vector<Point<2>> points{P2({1., 1.}), P2({0., 0.}), P2({1., 0.}),
                                       P2({0., 1.}), P2({0., 0.})};
    EXPECT_EQ(spatial_point_order<2>(points),
              (std::vector<index_t>{4, 0, 2, 3, 1}));
    EXPECT_TRUE(spatial_point_order<3>({}).empty());
    // A flat box (no extent along z) is fine.
    const std::vector<Point<3>> flat{P3({2., 0., 5.}), P3({0., 0., 5.})};
    EXPECT_EQ(spatial_point_order<3>(flat), (std::vector<index_t>{1, 0}));
}

// Shuffled points of a 3D grid: the order is a permutation, and points
// consecutive in it are mostly neighbours.
TEST(SpatialPointOrder, BringsNeighboursTogether) {
    constexpr index_t n = 16;
    std::vector<Point<3>> points;
    for (index_t i = 0; i < n * n * n; ++i) {
        points.push_back(Point<3>(
            {double(i % n), double((i / n) % n), double(i / (n * n))}));
    }
    std::mt19937 random{5};
    std::shuffle(points.begin(), points.end(), random);
    const auto old2new = spatial_point_order<3>(points);
    std::vector<Point<3>> ordered(points.size());
    for (index_t point = 0; point < points.size(); ++point) {
        ordered.at(old2new[point]) = points[point];
    }
    auto sorted = old2new;
    std::sort(sorted.begin(), sorted.end());
    std::vector<index_t> identity(points.size());
    std::iota(identity.begin(), identity.end(), 0);
    ASSERT_EQ(sorted, identity);
    index_t neighbours = 0;
    for (index_t point = 1; point < ordered.size(); ++point) {
        if (point_point_distance(ordered[point - 1], ordered[point]) < 1.5) {
            ++neighbours;
        }
    }
    // Seven steps of eight stay inside a 2 x 2 x 2 cell, six of them to a
    // neighbour.
    EXPECT_GE(neighbours, points.size() * 2 / 3);
}

TEST(SpatialPointOrder, RefusesNonFiniteCoordinates) {
    for (const auto bad : {std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::infinity()}) {
        const std::vector<Point<2>> points{P2({0., 0.}), P2({bad, 1.})};
        testing::expect_invalid_input<OpenQuarnGeometryException>(
            [&] { spatial_point_order<2>(points); },
            "[spatial_point_order] Point 1 has a coordinate");
    }
}
} // namespace
} // namespace quarn
