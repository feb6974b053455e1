#include <quarn/geometry/tolerance.h>

#include <array>
#include <string>

#include <gtest/gtest.h>

#include <quarn/geometry/epsilon.h>

namespace quarn {
namespace {
BoundingBox<3> box(const Point<3>& low, const Point<3>& high) {
    BoundingBox<3> result;
    result.add_point(low);
    result.add_point(high);
    return result;
}

// The tolerance follows the largest side of the box, so that a scaled model
// gets a scaled tolerance, and a move leaves it alone until the spacing of
// doubles at the model's place would come close to it.
TEST(DefaultTolerance, FollowsTheExtentAndStaysAboveRounding) {
    struct Case {
        std::string name;
        BoundingBox<3> box;
        double expected;
    };
    const std::array<Case, 5> cases{{
        {"unit box", box(Point<3>{{0., 0., 0.}}, Point<3>{{1., 0.5, 0.2}}),
         1e-6},
        {"scaled by 1e3",
         box(Point<3>{{0., 0., 0.}}, Point<3>{{1e3, 500., 200.}}), 1e-3},
        {"scaled by 1e-4",
         box(Point<3>{{0., 0., 0.}}, Point<3>{{1e-4, 5e-5, 2e-5}}), 1e-10},
        {"moved by 5e6",
         box(Point<3>{{5e6, 4e6, 1e3}}, Point<3>{{5e6 + 10., 4e6 + 5., 1e3}}),
         1e-5},
        {"one millimetre at 5e6",
         box(Point<3>{{5e6, 4e6, 0.}}, Point<3>{{5e6 + 1e-3, 4e6, 0.}}),
         1e-13 * (5e6 + 1e-3)},
    }};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(default_tolerance(c.box), c.expected, c.expected * 1e-9);
    }
    EXPECT_EQ(default_tolerance(BoundingBox<3>{}), GLOBAL_EPSILON);
    EXPECT_EQ(
        default_tolerance(box(Point<3>{{0., 0., 0.}}, Point<3>{{0., 0., 0.}})),
        GLOBAL_EPSILON);
}
} // namespace
} // namespace quarn
