#include <quarn/geometry/predicates.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace quarn {
namespace {
// 128-bit integers: exact for determinants of 2^21-wide coordinates.
__extension__ typedef __int128 Int;

Sign sign_of(Int value) {
    return value > 0 ? Sign::positive
                     : (value < 0 ? Sign::negative : Sign::zero);
}

// Integer coordinates up to 2^20, moved by 2^30: every coordinate is a
// double, and the determinants an exact 128-bit integer reference.
TEST(Predicates, AgreeWithIntegerArithmetic) {
    std::mt19937_64 random{7};
    std::uniform_int_distribution<long long> coordinate{-(1 << 20), 1 << 20};
    const long long offset = 1LL << 30;
    for (int round = 0; round < 20000; ++round) {
        std::array<std::array<long long, 3>, 4> p;
        for (auto& point : p) {
            for (auto& value : point) {
                value = coordinate(random) + offset;
            }
        }
        // One round in four puts d on the plane of a, b, c.
        if (round % 4 == 0) {
            const auto s = coordinate(random) % 8;
            const auto t = coordinate(random) % 8;
            for (int k = 0; k < 3; ++k) {
                p[3][k] =
                    p[0][k] + s * (p[1][k] - p[0][k]) + t * (p[2][k] - p[0][k]);
            }
        }
        const auto at = [&p](int i, int k) { return Int{p[i][k] - p[0][k]}; };
        const auto det3 =
            at(1, 0) * (at(2, 1) * at(3, 2) - at(2, 2) * at(3, 1)) -
            at(1, 1) * (at(2, 0) * at(3, 2) - at(2, 2) * at(3, 0)) +
            at(1, 2) * (at(2, 0) * at(3, 1) - at(2, 1) * at(3, 0));
        const auto det2 = at(1, 0) * at(2, 1) - at(1, 1) * at(2, 0);
        const auto point3 = [&p](int i) {
            return Point<3>{
                {double(p[i][0]), double(p[i][1]), double(p[i][2])}};
        };
        const auto point2 = [&p](int i) {
            return Point<2>{{double(p[i][0]), double(p[i][1])}};
        };
        ASSERT_EQ(orient3d(point3(0), point3(1), point3(2), point3(3)),
                  sign_of(det3))
            << round;
        ASSERT_EQ(orient2d(point2(0), point2(1), point2(2)), sign_of(det2))
            << round;
    }
}

// Points a rounding step apart near the line y = x, where double
// evaluation gets the side wrong: det[b - a, c - a] for a = (0.5 + u,
// 0.5 + v), b = (12, 12), c = (24, 24) is 12 (v - u) exactly, and lifting
// to space with d above the plane keeps that sign.
TEST(Predicates, DecideNearlyDegenerateCasesExactly) {
    const auto step = 0x1p-53;
    int wrong_in_doubles = 0;
    for (int i = 0; i < 64; ++i) {
        for (int j = 0; j < 64; ++j) {
            const auto u = i * step;
            const auto v = j * step;
            const Point<2> a{{0.5 + u, 0.5 + v}};
            const Point<2> b{{12., 12.}};
            const Point<2> c{{24., 24.}};
            const auto expected =
                i == j ? Sign::zero : (j > i ? Sign::positive : Sign::negative);
            ASSERT_EQ(orient2d(a, b, c), expected) << i << " " << j;
            const auto naive =
                (b.value(0) - a.value(0)) * (c.value(1) - a.value(1)) -
                (b.value(1) - a.value(1)) * (c.value(0) - a.value(0));
            wrong_in_doubles += (naive > 0) != (expected == Sign::positive);
            const Point<3> a3{{a.value(0), a.value(1), 0.}};
            const Point<3> b3{{12., 12., 0.}};
            const Point<3> c3{{24., 24., 0.}};
            const Point<3> above{{3., -7., 1.}};
            ASSERT_EQ(orient3d(a3, b3, c3, above), expected) << i << " " << j;
        }
    }
    // The case is a real one: plain doubles get many of them wrong.
    EXPECT_GT(wrong_in_doubles, 100);
}

TEST(Predicates, SegmentTriangleCrossingHasNoTolerance) {
    const Triangle<3> unit{Point<3>{{0., 0., 0.}}, Point<3>{{1., 0., 0.}},
                           Point<3>{{0., 1., 0.}}};
    struct Case {
        std::string name;
        Segment<3> segment;
        SegmentTriangleCrossing expected;
    };
    const auto vertical = [](double x, double y, double low, double high) {
        return Segment<3>{Point<3>{{x, y, low}}, Point<3>{{x, y, high}}};
    };
    const std::vector<Case> cases{
        {"through the inside", vertical(0.2, 0.2, -1., 1.),
         SegmentTriangleCrossing::proper},
        {"a rounding step inside the hypotenuse",
         vertical(0.5, 0.5 - 0x1p-53, -1., 1.),
         SegmentTriangleCrossing::proper},
        {"on the hypotenuse", vertical(0.5, 0.5, -1., 1.),
         SegmentTriangleCrossing::degenerate},
        {"a rounding step outside it", vertical(0.5, 0.5 + 0x1p-53, -1., 1.),
         SegmentTriangleCrossing::none},
        {"through a corner", vertical(0., 0., -1., 1.),
         SegmentTriangleCrossing::degenerate},
        {"ending on the triangle", vertical(0.2, 0.2, 0., 1.),
         SegmentTriangleCrossing::degenerate},
        {"stopping short of it", vertical(0.2, 0.2, 1e-300, 1.),
         SegmentTriangleCrossing::none},
        {"outside", vertical(2., 2., -1., 1.), SegmentTriangleCrossing::none},
        {"in its plane, across it",
         Segment<3>{Point<3>{{-1., 0.2, 0.}}, Point<3>{{1., 0.2, 0.}}},
         SegmentTriangleCrossing::degenerate},
        {"in its plane, far away",
         Segment<3>{Point<3>{{5., 5., 0.}}, Point<3>{{6., 5., 0.}}},
         SegmentTriangleCrossing::none},
    };
    // A needle is met only by a segment coplanar with it.
    const Triangle<3> needle{Point<3>{{0., 0., 0.}}, Point<3>{{1., 1., 1.}},
                             Point<3>{{2., 2., 2.}}};
    EXPECT_EQ(segment_triangle_crossing(vertical(0.5, 0.4, -1., 1.), needle),
              SegmentTriangleCrossing::none);
    EXPECT_EQ(segment_triangle_crossing(vertical(0.5, 0.5, -1., 1.), needle),
              SegmentTriangleCrossing::degenerate);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(segment_triangle_crossing(c.segment, unit), c.expected);
        // Moved far from the origin by powers of two, the points stay
        // exact and the answer stays the same.
        const Point<3> far{{0x1p40, -0x1p41, 0x1p39}};
        const Triangle<3> moved{unit.vertices[0] + far, unit.vertices[1] + far,
                                unit.vertices[2] + far};
        // (Not the cases a rounding step or less from the triangle: far
        // away, that step is lost.)
        if (c.name.find("rounding step") == std::string::npos &&
            c.name != "stopping short of it") {
            EXPECT_EQ(segment_triangle_crossing({c.segment.vertices[0] + far,
                                                 c.segment.vertices[1] + far},
                                                moved),
                      c.expected);
        }
    }
}
} // namespace
} // namespace quarn
