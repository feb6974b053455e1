/*
 * Checks that BoundingBox containment is closed, so faces count as inside. It also checks that an
 * empty box contains no point yet lies inside every box, and that add_box grows a box to cover
 * another.
 */
#include <quarn/geometry/bounding_box.h>

#include <gtest/gtest.h>

namespace quarn {
namespace {
TEST(BoundingBox, ClosedContainment) {
    BoundingBox<3> box;
    EXPECT_TRUE(box.empty());
    // An empty box has min +infinity and max -infinity, so even the origin falls outside.
    EXPECT_FALSE(box.contains(Point<3>{}));
    box.add_point(Point<3>({0., 0., 0.}));
    box.add_point(Point<3>({1., 2., 3.}));
    EXPECT_FALSE(box.empty());
    EXPECT_TRUE(box.contains(Point<3>({1., 2., 3.}))) << "faces are inside";
    EXPECT_FALSE(box.contains(Point<3>({1., 2., 3.0001})));

    BoundingBox<3> face;
    face.add_point(Point<3>({0., 0., 3.}));
    face.add_point(Point<3>({1., 2., 3.}));
    EXPECT_TRUE(box.contains(face)) << "a box lying on a face is inside";
    EXPECT_TRUE(box.contains(BoundingBox<3>{}));
    EXPECT_TRUE(box.intersects(face));

    BoundingBox<3> apart;
    apart.add_point(Point<3>({5., 5., 5.}));
    EXPECT_FALSE(box.intersects(apart));
    box.add_box(apart);
    EXPECT_EQ(box.max(), Point<3>({5., 5., 5.}));
    // Min stays (0,0,0), so the centre is (0 + 5) / 2 on each axis.
    EXPECT_EQ(box.center(), Point<3>({2.5, 2.5, 2.5}));
}
} // namespace
} // namespace quarn
