/*
 * Checks NNSearch against worked examples and a brute-force reference: colocation clusters, their
 * numbering by first member and the tolerance boundary, plus closest and radius queries and the
 * exceptions on bad input. Random cases compare against brute_force_clusters, whose transitive
 * closure and numbering follow the same rules as colocated_index_mapping.
 */
#include <quarn/geometry/nn_search.h>

#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include <quarn/basic/openquarn_exception.h>
#include <quarn/geometry/vector.h>

namespace quarn {
namespace {
// Points 0, 1 and 4 lie within 1e-7 of each other and form cluster 0; points 2 and 3 are 1e-5
// apart, above the 1e-6 tolerance, so each starts its own cluster, giving 3 unique and 5 - 3 = 2
// colocated points.
TEST(NNSearch, ColocationJoinsWithinToleranceOnly) {
    const NNSearch<3> search{{Point<3>({0., 0., 0.}), Point<3>({1e-7, 0., 0.}),
                              Point<3>({1., 0., 0.}),
                              Point<3>({1. + 1e-5, 0., 0.}),
                              Point<3>({0., -1e-7, 0.})}};
    const auto info = search.colocated_index_mapping(1e-6);
    EXPECT_EQ(info.colocated_mapping, (std::vector<index_t>{0, 0, 1, 2, 0}));
    ASSERT_EQ(info.nb_unique_points(), 3u);
    EXPECT_EQ(info.nb_colocated_points(), 2u);
    EXPECT_EQ(info.unique_points[2], Point<3>({1. + 1e-5, 0., 0.}))
        << "a cluster's point is its first member";
}

TEST(NNSearch, ClustersAreTransitiveAndNumberedByFirstMember) {
    // 3 and 0 are 1.6 apart but chained through 1 and 2.
    const NNSearch<2> search{{Point<2>({5., 5.}), Point<2>({0.6, 0.}),
                              Point<2>({1.2, 0.}), Point<2>({0., 0.}),
                              Point<2>({1.6, 0.}), Point<2>({5.3, 5.})}};
    // The gaps from 3 to 1 and from 1 to 2 equal the 0.6 tolerance, so the expected mapping needs
    // distances at the tolerance to join; 0 and 5 are 0.3 apart and share cluster 0 because point
    // 0 comes first.
    const auto info = search.colocated_index_mapping(0.6);
    EXPECT_EQ(info.colocated_mapping, (std::vector<index_t>{0, 1, 1, 1, 1, 0}));
}

TEST(NNSearch, ZeroToleranceJoinsIdenticalPointsOnly) {
    const NNSearch<3> search{{Point<3>({1., 2., 3.}),
                              Point<3>({1., 2., 3. + 1e-12}),
                              Point<3>({1., 2., 3.})}};
    // An offset of 1e-12 keeps point 1 apart at zero tolerance, while point 2 joins point 0 as an
    // exact copy.
    EXPECT_EQ(search.colocated_index_mapping(0.).colocated_mapping,
              (std::vector<index_t>{0, 1, 0}));
}

TEST(NNSearch, DenseClustersAndLargeCoordinates) {
    // Many identical and jittered copies of one place, far from the origin
    // (cells must not overflow), plus scattered points.
    std::mt19937 random{3};
    std::uniform_real_distribution<double> jitter{-1e-8, 1e-8};
    std::vector<Point<3>> points;
    const Point<3> place{{4.2e6, -3.1e6, 1.5e3}};
    // Each pass pushes two points: at even vector indices a copy of place, exact or jittered by at
    // most 1e-8 on x and y, so well within tolerance; at odd indices place moved i + 1 along x, 1
    // apart from every other such point.
    for (int i = 0; i < 3000; ++i) {
        points.push_back(i % 2 == 0 ? place
                                    : place + Point<3>({jitter(random),
                                                        jitter(random), 0.}));
        points.push_back(place +
                         Point<3>({static_cast<double>(i + 1), 0., 0.}));
    }
    const auto info = NNSearch<3>{points}.colocated_index_mapping(1e-6);
    EXPECT_EQ(info.nb_unique_points(), 3001u);
    for (std::size_t i = 0; i < points.size(); i += 2) {
        ASSERT_EQ(info.colocated_mapping[i], 0u);
        // Vector index i + 1 holds the scattered point of pass i / 2, and cluster 0 is taken by
        // point 0, so that point starts cluster i / 2 + 1.
        ASSERT_EQ(info.colocated_mapping[i + 1], i / 2 + 1);
    }
}

// Clusters by brute-force transitive closure.
template <index_t dimension>
std::vector<index_t>
brute_force_clusters(const std::vector<Point<dimension>>& points,
                     double tolerance) {
    // NO_ID marks a point not yet clustered; the outer loop visits points in index order, so
    // clusters are numbered by their first member.
    std::vector<index_t> expected(points.size(), NO_ID);
    index_t clusters = 0;
    for (std::size_t first = 0; first < points.size(); ++first) {
        if (expected[first] != NO_ID) {
            continue;
        }
        std::vector<std::size_t> stack{first};
        expected[first] = clusters;
        while (!stack.empty()) {
            const auto current = stack.back();
            stack.pop_back();
            // Each popped point scans every unassigned point with the same inclusive <= test,
            // costing quadratic time, which is affordable for a few hundred points.
            for (std::size_t other = 0; other < points.size(); ++other) {
                if (expected[other] == NO_ID &&
                    Vector<dimension>(points[current], points[other])
                            .length() <= tolerance) {
                    expected[other] = clusters;
                    stack.push_back(other);
                }
            }
        }
        ++clusters;
    }
    return expected;
}

TEST(NNSearch, MatchesBruteForceOnRandomPoints) {
    std::mt19937 random{11};
    std::uniform_real_distribution<double> coordinate{0., 1.};
    std::vector<Point<2>> points;
    for (int i = 0; i < 400; ++i) {
        points.push_back(Point<2>({coordinate(random), coordinate(random)}));
    }
    const double tolerance = 0.03;
    const auto info = NNSearch<2>{points}.colocated_index_mapping(tolerance);
    EXPECT_EQ(info.colocated_mapping, brute_force_clusters(points, tolerance));
}

// Points far apart are settled on coarse cells sized on the density: for
// 2 500 points spanning the unit cube, cells of 1/100, whose faces lie at
// multiples of 1/100 or halfway between. Pairs straddle the planes at
// multiples of 1/200, on one axis or several, closer than the tolerance
// or just beyond it.
TEST(NNSearch, MatchesBruteForceAcrossCoarseCellFaces) {
    std::mt19937 random{5};
    std::uniform_real_distribution<double> coordinate{0., 1.};
    std::uniform_int_distribution<int> plane{1, 199};
    const double tolerance = 1e-6;
    // The two corners make the points span the unit cube, as the cell sizes in the comment above
    // assume.
    std::vector<Point<3>> points{Point<3>({0., 0., 0.}),
                                 Point<3>({1., 1., 1.})};
    while (points.size() < 2500) {
        Point<3> base(
            {coordinate(random), coordinate(random), coordinate(random)});
        const auto kind = points.size() % 5;
        if (kind == 0) {
            points.push_back(base);
            continue;
        }
        // Onto a plane across x (kind 1) or y (kind 2), or onto a corner
        // (kinds 3 and 4); the pair lies across x, joined for odd kinds.
        for (index_t axis = 0; axis < 3; ++axis) {
            if (kind >= 3 || axis + 1 == kind) {
                base.set_value(axis, plane(random) / 200.);
            }
        }
        // Odd kinds put the pair 0.9e-6 apart, under the 1e-6 tolerance; even kinds put it 1.1e-6
        // apart, just beyond.
        const double step = kind % 2 == 1 ? 0.45e-6 : 0.55e-6;
        for (const double side : {-1., 1.}) {
            auto point = base;
            point.set_value(0, base.value(0) + side * step);
            points.push_back(point);
        }
    }
    // A final pair can push the count to 2501, so it is trimmed back to the size the comment above
    // works with.
    points.resize(2500);
    const auto info = NNSearch<3>{points}.colocated_index_mapping(tolerance);
    EXPECT_EQ(info.colocated_mapping, brute_force_clusters(points, tolerance));
    // Shows that the odd-kind pairs really joined, so the match is not all singletons.
    EXPECT_LT(info.nb_unique_points(), points.size());
}

TEST(NNSearch, ClosestAndRadiusQueries) {
    const NNSearch<3> search{{Point<3>({0., 0., 0.}), Point<3>({2., 0., 0.}),
                              Point<3>({3., 0., 0.})}};
    // Point 1 is about 0.41 from the query and point 2 about 0.61.
    EXPECT_EQ(search.closest_neighbor(Point<3>({2.4, 0.1, 0.})), 1u);
    EXPECT_EQ(search.point(2), Point<3>({3., 0., 0.}));
    EXPECT_EQ(search.radius_neighbors(Point<3>({1., 0., 0.}), 1.),
              (std::vector<index_t>{0, 1}))
        << "the radius itself is included";
}

TEST(NNSearch, BadInput) {
    const NNSearch<3> empty{{}};
    EXPECT_EQ(empty.colocated_index_mapping(1e-6).nb_unique_points(), 0u);
    EXPECT_THROW(empty.closest_neighbor(Point<3>{}),
                 OpenQuarnGeometryException);
    EXPECT_THROW(empty.point(0), OpenQuarnGeometryException);
    EXPECT_THROW(empty.colocated_index_mapping(-1.),
                 OpenQuarnGeometryException);
    EXPECT_THROW(empty.colocated_index_mapping(std::nan("")),
                 OpenQuarnGeometryException);
    try {
        NNSearch<2>{{Point<2>({0., 0.}), Point<2>({std::nan(""), 1.})}};
        FAIL() << "no exception";
    } catch (const OpenQuarnGeometryException& e) {
        EXPECT_EQ(e.kind(), ExceptionKind::INVALID_INPUT);
        EXPECT_NE(std::string{e.what()}.find("Point 1"), std::string::npos);
    }
}
} // namespace
} // namespace quarn
