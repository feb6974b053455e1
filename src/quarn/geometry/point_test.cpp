/*
 * Checks Point arithmetic, exact and tolerant equality, the near-zero division guard, the text
 * form, and the Vector operations built on Point.
 */
#include <quarn/geometry/point.h>

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include <quarn/basic/openquarn_exception.h>
#include <quarn/geometry/vector.h>

namespace quarn {
namespace {
TEST(Point, ArithmeticAndExactComparison) {
    const Point<3> origin;
    EXPECT_EQ(origin, Point<3>({0., 0., 0.}));
    const Point<3> a{{1., 2., 3.}};
    const Point<3> b{{0.5, -1., 4.}};
    // The interpolation form the line splitting relies on.
    const auto mid = (a * 3. + b * 1.) / 4.;
    EXPECT_EQ(mid, Point<3>({0.875, 1.25, 3.25}));
    EXPECT_NE(a, Point<3>({1., 2., 3. + 1e-15})) << "== is exact";
}

TEST(Point, InexactEqualUsesGlobalEpsilon) {
    const Point<2> a{{10., 10.}};
    // An offset of 5e-9 must fall within GLOBAL_EPSILON and one of 2e-8 outside it.
    EXPECT_TRUE(a.inexact_equal(Point<2>({10. + 5e-9, 10.})));
    EXPECT_FALSE(a.inexact_equal(Point<2>({10. + 2e-8, 10.})));
}

TEST(Point, DivisionByNearZeroThrows) {
    const Point<3> a{{1., 1., 1.}};
    // A small divisor is a small unit, not a fault.
    EXPECT_EQ(a / 1e-12, Point<3>({1e12, 1e12, 1e12}));
    try {
        (void)(a / 1e-310);
        FAIL() << "no exception";
    } catch (const OpenQuarnGeometryException& e) {
        EXPECT_STREQ(e.what(), "[Point::operator/] Cannot divide Point by "
                               "something close to zero");
    }
    EXPECT_THROW(Vector<3>{}.normalize(), OpenQuarnGeometryException);
    EXPECT_EQ(Vector<3>({0., 3., 4.}).normalize(), Vector<3>({0., 0.6, 0.8}));
}

TEST(Point, TextRoundTripsCoordinates) {
    const Point<3> a{{0.1, -2., 1e-7}};
    // to_chars writes the shortest form, which for 1e-7 is exponent notation.
    EXPECT_EQ(a.string(), "0.1 -2 1e-07");
    const Point<2> b{{1. / 3., 2.5}};
    const auto text = b.string();
    EXPECT_EQ(std::stod(text.substr(0, text.find(' '))), 1. / 3.);
    EXPECT_FALSE(Point<2>({std::nan(""), 0.}).is_finite());
}

TEST(Vector, DotCrossAndLength) {
    const Vector<3> x{{1., 0., 0.}};
    const Vector<3> y{{0., 1., 0.}};
    EXPECT_EQ(cross(x, y), Vector<3>({0., 0., 1.}));
    EXPECT_EQ(x.dot(y), 0.);
    EXPECT_EQ(
        Vector<3>(Point<3>({1., 1., 1.}), Point<3>({4., 5., 1.})).length(), 5.);
    // The 2D cross product is the scalar 2 * 3 - 0 * 0 = 6.
    EXPECT_EQ(cross(Vector<2>({2., 0.}), Vector<2>({0., 3.})), 6.);
}
} // namespace
} // namespace quarn
