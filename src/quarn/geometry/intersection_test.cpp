/*
 * Tests segment_triangle_intersection and ray_triangle_intersection against one fixed right
 * triangle in the plane z = 0, using tables of named cases that each expect none, proper or
 * degenerate. Every segment case is also run with its ends swapped and with the triangle's corner
 * order reversed, and neither change may alter the answer. Further tests cover a triangle with
 * collinear corners, a square split along its diagonal where a ray must cross exactly one half
 * properly unless it passes within tolerance of the shared edge, and the exceptions raised for a
 * zero direction or non-finite coordinates.
 */
#include <quarn/geometry/intersection.h>

#include <functional>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include <quarn/basic/testing/expect_exception.h>

#include <quarn/basic/openquarn_exception.h>
#include <quarn/geometry/distance.h>
#include <quarn/geometry/vector.h>

namespace quarn {
namespace {
constexpr auto NONE = IntersectionType::none;
constexpr auto PROPER = IntersectionType::proper;
constexpr auto DEGENERATE = IntersectionType::degenerate;

// Right triangle of the plane z = 0 with legs of length 2 along x and y.
const Triangle<3> TRIANGLE{Point<3>({0., 0., 0.}), Point<3>({2., 0., 0.}),
                           Point<3>({0., 2., 0.})};

Point<3> at(double x, double y, double z) {
    return Point<3>({x, y, z});
}

TEST(Intersection, SegmentAgainstTriangle) {
    // Half of GLOBAL_EPSILON, so it lies inside the tolerance: cases offset by it must give the
    // same result as exact contact with the edge or the plane.
    const auto tiny = GLOBAL_EPSILON / 2;
    struct Case {
        const char* name;
        Segment<3> segment;
        IntersectionType expected;
    };
    const std::vector<Case> cases{
        {"crosses the interior", {at(.5, .5, 1.), at(.5, .5, -1.)}, PROPER},
        {"crosses slanted", {at(0., 0., 1.), at(1., 1., -1.)}, PROPER},
        {"misses beside", {at(3., 3., 1.), at(3., 3., -1.)}, NONE},
        {"stays above", {at(.5, .5, 1.), at(.5, .5, .1)}, NONE},
        {"through an edge", {at(1., 0., 1.), at(1., 0., -1.)}, DEGENERATE},
        {"through an edge within epsilon",
         {at(1., tiny, 1.), at(1., tiny, -1.)},
         DEGENERATE},
        {"through a corner", {at(0., 2., 1.), at(0., 2., -1.)}, DEGENERATE},
        {"ends on the triangle", {at(.5, .5, 1.), at(.5, .5, 0.)}, DEGENERATE},
        {"ends just above it", {at(.5, .5, 1.), at(.5, .5, tiny)}, DEGENERATE},
        {"ends in the plane outside", {at(3., 3., 1.), at(3., 3., 0.)}, NONE},
        {"runs in the plane across",
         {at(-1., .5, 0.), at(3., .5, 0.)},
         DEGENERATE},
        {"runs in the plane beside", {at(-1., 3., 0.), at(3., 3., 0.)}, NONE},
        {"grazes within epsilon",
         {at(-1., .5, tiny), at(3., .5, tiny * .5)},
         DEGENERATE},
        {"passes just outside an edge",
         {at(1., -1e-3, 1.), at(1., -1e-3, -1.)},
         NONE},
        {"zero length on the triangle",
         {at(.5, .5, 0.), at(.5, .5, 0.)},
         DEGENERATE},
    };
    // SCOPED_TRACE adds the case name to every failure message reported inside this loop body.
    for (const auto& [name, segment, expected] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(segment_triangle_intersection(segment, TRIANGLE).type,
                  expected);
        // Reversing the segment or the triangle changes nothing.
        EXPECT_EQ(segment_triangle_intersection(
                      {segment.vertices[1], segment.vertices[0]}, TRIANGLE)
                      .type,
                  expected);
        // Swapping two corners flips the triangle's orientation and so its normal. The
        // intersection type must not depend on which side the triangle faces.
        const Triangle<3> reversed{TRIANGLE.vertices[0], TRIANGLE.vertices[2],
                                   TRIANGLE.vertices[1]};
        EXPECT_EQ(segment_triangle_intersection(segment, reversed).type,
                  expected);
    }
    // This segment runs from z = 1 to z = -1, so it meets z = 0 halfway along, at (0.5, 0.5, 0).
    // That is the point checked below, to within 1e-15.
    const auto slanted = segment_triangle_intersection(
        {at(0., 0., 1.), at(1., 1., -1.)}, TRIANGLE);
    ASSERT_TRUE(slanted.point.has_value());
    EXPECT_NEAR(point_point_distance(*slanted.point, at(.5, .5, 0.)), 0.,
                1e-15);
    // An edge crossing is degenerate, and the result carries no point for it.
    EXPECT_FALSE(segment_triangle_intersection(
                     {at(1., 0., 1.), at(1., 0., -1.)}, TRIANGLE)
                     .point.has_value())
        << "only proper crossings carry a point";
}

// The corners all lie on the x axis, so the triangle has no area. A segment through (1.5, 0, 0)
// touches it and is degenerate. A segment one unit off the axis misses it.
TEST(Intersection, DegenerateTriangles) {
    // Collinear corners along the x axis from 0 to 2.
    const Triangle<3> needle{at(0., 0., 0.), at(2., 0., 0.), at(1., 0., 0.)};
    EXPECT_EQ(segment_triangle_intersection({at(1.5, 0., 1.), at(1.5, 0., -1.)},
                                            needle)
                  .type,
              DEGENERATE);
    EXPECT_EQ(segment_triangle_intersection({at(1.5, 1., 1.), at(1.5, 1., -1.)},
                                            needle)
                  .type,
              NONE);
}

// Every proper case here is aimed at (0.5, 0.5, 0). The cases with subnormal and huge directions
// check that the result depends only on the direction's way, not its length. For example, the huge
// case drifts only 5e-3 / 1e308 in y before reaching the plane.
TEST(Intersection, RayAgainstTriangle) {
    struct Case {
        const char* name;
        Ray<3> ray;
        IntersectionType expected;
    };
    const std::vector<Case> cases{
        {"towards the triangle",
         {at(.5, .5, 5.), Vector<3>({0., 0., -1e-3})},
         PROPER},
        {"away from it", {at(.5, .5, 5.), Vector<3>({0., 0., 1.})}, NONE},
        {"tiny direction",
         {at(.5, .5, 5.), Vector<3>({0., 0., -1e-310})},
         PROPER},
        {"huge direction",
         {at(.5, .5, 5.), Vector<3>({0., 1e-3, -1e308})},
         PROPER},
        {"from far away", {at(.5, .5, -1e4), Vector<3>({0., 0., 3.})}, PROPER},
        {"origin on the triangle",
         {at(.5, .5, 0.), Vector<3>({0., 0., 1.})},
         DEGENERATE},
        {"origin in the plane outside",
         {at(3., 3., 0.), Vector<3>({0., 0., 1.})},
         NONE},
        {"along the plane",
         {at(-1., .5, 0.), Vector<3>({1., 0., 0.})},
         DEGENERATE},
        {"through a corner",
         {at(-1., -1., 1.), Vector<3>({1., 1., -1.})},
         DEGENERATE},
    };
    for (const auto& [name, ray, expected] : cases) {
        SCOPED_TRACE(name);
        const auto result = ray_triangle_intersection(ray, TRIANGLE);
        EXPECT_EQ(result.type, expected);
        // The point is checked only for proper crossings, since only those carry one.
        if (expected == PROPER) {
            ASSERT_TRUE(result.point.has_value());
            EXPECT_NEAR(point_point_distance(*result.point, at(.5, .5, 0.)), 0.,
                        1e-9);
        }
    }
}

TEST(Intersection, SharedEdgeIsCrossedExactlyOnce) {
    // A square of two triangles sharing the diagonal (0, 0)-(1, 1), the
    // second one oriented against the first. Rays cross the plane at
    // distances from the diagonal down to far below the tolerance; each
    // crossing is proper for exactly one triangle, or degenerate for at
    // least one (the ray is then discarded by callers).
    const Triangle<3> lower{at(0., 0., 0.), at(1., 0., 0.), at(1., 1., 0.)};
    const Triangle<3> upper{at(0., 0., 0.), at(0., 1., 0.), at(1., 1., 0.)};
    // The fixed seed makes every run draw the same rays.
    std::mt19937 random{5};
    std::uniform_real_distribution<double> along{.1, .9};
    std::uniform_real_distribution<double> tilt{-1., 1.};
    for (int i = 0; i < 2000; ++i) {
        // The magnitude halves from 2^-4 down to 2^-59 as i % 56 grows, and the sign alternates.
        // For example, i = 1 gives +2^-5 and i = 2 gives -2^-6.
        const auto offset = std::ldexp(1., -4 - i % 56) * (i % 2 ? 1. : -1.);
        const auto s = along(random);
        // Moving +offset in x and -offset in y steps perpendicular to the diagonal. A positive
        // offset puts the hit where x > y, which is inside the lower triangle.
        const auto hit = at(s + offset, s - offset, 0.);
        const Vector<3> direction{{tilt(random), tilt(random), -1.}};
        // The direction's z is -1 and the origin sits 3 direction lengths back, at z = 3. The ray
        // therefore reaches z = 0 at parameter 3, exactly at `hit`.
        const Ray<3> ray{hit - direction * 3., direction};
        const auto a = ray_triangle_intersection(ray, lower).type;
        const auto b = ray_triangle_intersection(ray, upper).type;
        if (a == DEGENERATE || b == DEGENERATE) {
            // The ray passes 2 |offset| / sqrt(2 + (dx - dy)^2), at least
            // 0.8 |offset|, from the diagonal.
            EXPECT_LE(std::fabs(offset) * .8, GLOBAL_EPSILON) << i;
            continue;
        }
        // Each comparison converts to 0 or 1, so the sum counts how many triangles report a proper
        // crossing.
        EXPECT_EQ((a == PROPER) + (b == PROPER), 1) << i;
    }
}

// Each action must be refused through expect_invalid_input with an OpenQuarnGeometryException, and
// its message is checked against the given prefix.
TEST(Intersection, RefusesBadInput) {
    const auto expect_refused = [](const std::function<void()>& action,
                                   const std::string& prefix) {
        testing::expect_invalid_input<OpenQuarnGeometryException>(action,
                                                                  prefix);
    };
    expect_refused(
        [] {
            // Vector<3>{} gives a zero direction.
            ray_triangle_intersection({at(0., 0., 1.), Vector<3>{}}, TRIANGLE);
        },
        "[ray_triangle_intersection] Ray direction is zero");
    expect_refused(
        [] {
            // A NaN coordinate in the segment's first end.
            segment_triangle_intersection(
                {at(std::nan(""), 0., 1.), at(0., 0., -1.)}, TRIANGLE);
        },
        "[segment_triangle_intersection] Segment start");
    expect_refused(
        [] {
            // HUGE_VAL makes one triangle corner infinite.
            segment_triangle_intersection(
                {at(0., 0., 1.), at(0., 0., -1.)},
                {at(0., 0., 0.), at(HUGE_VAL, 0., 0.), at(0., 1., 0.)});
        },
        "[segment_triangle_intersection] Triangle corner");
}
} // namespace
} // namespace quarn
