/*
 * Checks AABBTree in two and three dimensions against brute-force answers over the same boxes. The
 * typed fixture supplies seeded random points and boxes, a filter that keeps the indices passing a
 * box test, and a parameter-clipping line test. The main test builds a tree for each case and
 * compares every query, including closest_element, with these brute-force answers. The remaining
 * tests cover touching boundaries, a callback that stops the search early, the empty tree, and the
 * messages for rejected input.
 */
#include <quarn/geometry/aabb_tree.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <type_traits>

#include <gtest/gtest.h>

#include <quarn/basic/testing/expect_exception.h>

#include <quarn/basic/openquarn_exception.h>
#include <quarn/geometry/distance.h>

namespace quarn {
namespace {
// Fixes the exception type to OpenQuarnGeometryException, so each check passes only the action and
// the expected message prefix.
void expect_invalid_input(const std::function<void()>& action,
                          const std::string& prefix) {
    testing::expect_invalid_input<OpenQuarnGeometryException>(action, prefix);
}

// Dimension is a std::integral_constant, and its value becomes the fixture's dimension, so one
// test body runs for both 2 and 3.
template <typename Dimension>
class AABBTreeTest : public ::testing::Test {
protected:
    static constexpr index_t dimension = Dimension::value;
    using Box = BoundingBox<dimension>;

    // Each coordinate is drawn uniformly from [low, high) with the fixture's generator, so the
    // points depend only on the fixed seed and the order of calls.
    Point<dimension> random_point(double low, double high) {
        std::uniform_real_distribution<double> coordinate{low, high};
        std::array<double, dimension> values;
        for (auto& value : values) {
            value = coordinate(random);
        }
        return Point<dimension>{values};
    }

    // Adding both points gives the smallest box holding them, so callers may pass the corners in
    // either order.
    Box box_of(const Point<dimension>& a, const Point<dimension>& b) {
        Box box;
        box.add_point(a);
        box.add_point(b);
        return box;
    }

    // Boxes of random size around random centres.
    std::vector<Box> random_boxes(index_t count) {
        std::vector<Box> boxes;
        for (index_t i = 0; i < count; ++i) {
            // Centres lie in [0, 10) and half-sides in [0, 0.8), so a box spans at most 1.6 per
            // axis and many boxes overlap.
            const auto centre = random_point(0., 10.);
            const auto half = random_point(0., 0.8);
            boxes.push_back(box_of(centre - half, centre + half));
        }
        return boxes;
    }

    // Boxes of zero thickness along axis 0, on a few common planes, like
    // the boxes of axis-aligned faces.
    std::vector<Box> flat_boxes(index_t count) {
        auto boxes = random_boxes(count);
        for (index_t i = 0; i < count; ++i) {
            auto low = boxes[i].min();
            auto high = boxes[i].max();
            // Moves axis 0 of both corners onto plane i % 5, so every fifth box shares a plane;
            // box 7, for example, lies at 2 and has zero thickness there.
            low.set_value(0, static_cast<double>(i % 5));
            high.set_value(0, static_cast<double>(i % 5));
            boxes[i] = box_of(low, high);
        }
        return boxes;
    }

    // Indices of `boxes` passing `test`, increasing.
    static std::vector<index_t>
    brute_force(const std::vector<Box>& boxes,
                const std::function<bool(const Box&)>& test) {
        // Indices are visited in increasing order, so the result is sorted like the vectors the
        // tree's list queries return.
        std::vector<index_t> found;
        for (index_t i = 0; i < boxes.size(); ++i) {
            if (test(boxes[i])) {
                found.push_back(i);
            }
        }
        return found;
    }

    // Tells whether origin + t direction meets `box` for some t in
    // [0, t_max], by clipping the parameter interval axis by axis.
    static bool line_meets(const Box& box, const Point<dimension>& origin,
                           const Point<dimension>& direction, double t_max) {
        // The interval starts at [0, t_max], which excludes points behind the origin. t_max is
        // infinity for a ray and 1 for the segment.
        double low = 0;
        double high = t_max;
        for (index_t axis = 0; axis < dimension; ++axis) {
            const auto o = origin.value(axis);
            const auto d = direction.value(axis);
            const auto min = box.min().value(axis);
            const auto max = box.max().value(axis);
            // A direction parallel to this slab never enters or leaves it, so the line meets the
            // box only if the origin coordinate is already within the closed range.
            if (d == 0) {
                if (o < min || o > max) {
                    return false;
                }
                continue;
            }
            // These are the parameters where the line crosses the two slab faces. With negative d
            // they come out swapped: o = 2, d = -1, min = 0, max = 1 gives t0 = 2 and t1 = 1,
            // hence std::min and std::max.
            const auto t0 = (min - o) / d;
            const auto t1 = (max - o) / d;
            low = std::max(low, std::min(t0, t1));
            high = std::min(high, std::max(t0, t1));
        }
        // The test is closed, like the tree's. When low equals high the line only touches the box,
        // and that still counts.
        return low <= high;
    }

    // The fixed seed makes every box and query the same on each run.
    std::mt19937 random{7};
};

using Dimensions = ::testing::Types<std::integral_constant<index_t, 2>,
                                    std::integral_constant<index_t, 3>>;
TYPED_TEST_SUITE(AABBTreeTest, Dimensions);

TYPED_TEST(AABBTreeTest, QueriesMatchBruteForce) {
    constexpr auto dimension = TestFixture::dimension;
    using Box = typename TestFixture::Box;
    // Rebuilds each box from its scaled corners through add_point, which keeps the box valid
    // whatever order the corners come in.
    const auto scaled = [](std::vector<Box> boxes, double scale) {
        for (auto& box : boxes) {
            Box copy;
            copy.add_point(box.min() * scale);
            copy.add_point(box.max() * scale);
            box = copy;
        }
        return boxes;
    };
    struct Case {
        std::string name;
        std::vector<Box> boxes;
        double scale;
    };
    // Identical boxes have identical centres: the median split must still
    // halve them. Scaled boxes go beyond single precision, where inner
    // nodes round their bounds.
    const std::vector<Case> cases{
        {"random", this->random_boxes(700), 1.},
        {"flat", this->flat_boxes(300), 1.},
        {"identical", std::vector<Box>(40, this->random_boxes(1).front()), 1.},
        {"single", this->random_boxes(1), 1.},
        {"huge", scaled(this->random_boxes(300), 1e200), 1e200},
        {"tiny", scaled(this->random_boxes(300), 1e-200), 1e-200},
    };
    // For each case, checks the element count and the exact overall box, then runs 200 random
    // queries scaled like the boxes.
    for (const auto& [name, boxes, scale] : cases) {
        SCOPED_TRACE(name);
        const AABBTree<dimension> tree{boxes};
        ASSERT_EQ(tree.nb_elements(), boxes.size());
        Box all;
        for (const auto& box : boxes) {
            all.add_box(box);
        }
        // Exact equality means the tree's box must equal the union of the element boxes with no
        // rounding, even in the huge and tiny cases.
        EXPECT_EQ(tree.bounding_box().min(), all.min());
        EXPECT_EQ(tree.bounding_box().max(), all.max());

        for (int query = 0; query < 200; ++query) {
            // Queries range over [-1, 11), a little beyond where the boxes lie, so some queries
            // meet nothing.
            const auto point = this->random_point(-1., 11.) * scale;
            EXPECT_EQ(tree.elements_containing(point),
                      TestFixture::brute_force(boxes, [&](const Box& box) {
                          return box.contains(point);
                      }));

            const auto other = this->random_point(-1., 11.) * scale;
            // The range box runs from the query point a fifth of the way toward the other point.
            const auto range =
                this->box_of(point, point + (other - point) * 0.2);
            EXPECT_EQ(tree.elements_intersecting(range),
                      TestFixture::brute_force(boxes, [&](const Box& box) {
                          return box.intersects(range);
                      }));

            // The same direction is used for the segment check with t_max 1, so the segment from
            // point to other matches parameters in [0, 1].
            const Vector<dimension> direction{point, other};
            EXPECT_EQ(tree.elements_along_ray({point, direction}),
                      TestFixture::brute_force(boxes, [&](const Box& box) {
                          return TestFixture::line_meets(
                              box, point, direction,
                              std::numeric_limits<double>::infinity());
                      }));
            EXPECT_EQ(tree.elements_along_segment({point, other}),
                      TestFixture::brute_force(boxes, [&](const Box& box) {
                          return TestFixture::line_meets(box, point, direction,
                                                         1.);
                      }));

            // Distance to the box centre: never below the box distance.
            const auto to_centre = [&boxes = boxes](const Point<dimension>& p,
                                                    index_t element) {
                return point_point_distance(p, boxes[element].center());
            };
            // The brute-force minimum uses the same functor on the same inputs, so exact equality
            // holds. The element is checked through its distance because several elements may tie.
            double best = std::numeric_limits<double>::infinity();
            for (index_t i = 0; i < boxes.size(); ++i) {
                best = std::min(best, to_centre(point, i));
            }
            const auto closest = tree.closest_element(point, to_centre);
            EXPECT_EQ(closest.distance, best);
            EXPECT_EQ(to_centre(point, closest.element), best);
        }
    }
}

TYPED_TEST(AABBTreeTest, TouchingCountsForEveryQuery) {
    constexpr auto dimension = TestFixture::dimension;
    // The unit box; queries only touch its boundary.
    Point<dimension> zero;
    Point<dimension> one;
    for (index_t axis = 0; axis < dimension; ++axis) {
        one.set_value(axis, 1.);
    }
    const AABBTree<dimension> tree{{this->box_of(zero, one)}};
    const std::vector<index_t> first{0};
    EXPECT_EQ(tree.elements_containing(one), first);
    // This query box shares only the corner `one` with the unit box.
    EXPECT_EQ(tree.elements_intersecting(this->box_of(one, one * 2.)), first);
    // A segment ending on the corner, a ray running along a face.
    EXPECT_EQ(tree.elements_along_segment({one * 3., one}), first);
    Vector<dimension> along;
    // The ray starts at -2 on the last axis, with the other axes at the default coordinates, and
    // runs along that axis, sliding over a face of the box.
    along.set_value(dimension - 1, 1.);
    Point<dimension> below;
    below.set_value(dimension - 1, -2.);
    EXPECT_EQ(tree.elements_along_ray({below, along}), first);
    EXPECT_TRUE(tree.elements_along_ray({below, along * -1.}).empty())
        << "the box is behind the origin";
    // This segment stops one unit short of the box on every axis.
    EXPECT_TRUE(tree.elements_along_segment({one * 3., one * 2.}).empty());
    EXPECT_EQ(tree.elements_along_segment({one * 0.5, one * 0.5}), first)
        << "a zero-length segment is a point";
}

TYPED_TEST(AABBTreeTest, CallbacksStopTheSearch) {
    constexpr auto dimension = TestFixture::dimension;
    // Ten identical boxes all contain the shared centre. The callback returns true on its third
    // call, so exactly three calls prove the search stopped early.
    const std::vector<typename TestFixture::Box> boxes(
        10, this->random_boxes(1).front());
    const AABBTree<dimension> tree{boxes};
    int calls = 0;
    tree.visit_elements_containing(boxes.front().center(), [&](index_t) {
        ++calls;
        return calls == 3;
    });
    EXPECT_EQ(calls, 3);
}

TYPED_TEST(AABBTreeTest, EmptyTreeAndBadInput) {
    constexpr auto dimension = TestFixture::dimension;
    using Box = typename TestFixture::Box;
    // An empty list builds a tree whose box is empty and whose containment query returns nothing.
    // closest_element still throws, because it has no element to return.
    const AABBTree<dimension> empty{{}};
    EXPECT_EQ(empty.nb_elements(), 0u);
    EXPECT_TRUE(empty.bounding_box().empty());
    const Point<dimension> origin;
    EXPECT_TRUE(empty.elements_containing(origin).empty());
    const auto by_distance = [](const Point<dimension>&, index_t) {
        return 0.;
    };
    expect_invalid_input([&] { empty.closest_element(origin, by_distance); },
                         "[AABBTree::closest_element] The tree has no element");

    auto boxes = this->random_boxes(5);
    // A default box is empty, and the message must name element 3.
    boxes[3] = Box{};
    expect_invalid_input([&] { AABBTree<dimension>{boxes}; },
                         "[AABBTree] Box of element 3 is empty");
    Point<dimension> infinite;
    infinite.set_value(0, std::numeric_limits<double>::infinity());
    // One corner has infinity on axis 0, so this box is rejected as not finite rather than as
    // empty.
    boxes[3] = this->box_of(origin, infinite);
    expect_invalid_input([&] { AABBTree<dimension>{boxes}; },
                         "[AABBTree] Box of element 3 has a coordinate that "
                         "is not finite");

    const AABBTree<dimension> tree{this->random_boxes(5)};
    Point<dimension> nan;
    nan.set_value(0, std::nan(""));
    expect_invalid_input([&] { tree.elements_containing(nan); },
                         "[AABBTree::visit_elements_containing] Query point");
    // An empty query box returns nothing instead of throwing.
    EXPECT_TRUE(tree.elements_intersecting(Box{}).empty());
    expect_invalid_input(
        [&] {
            tree.elements_along_ray({origin, Vector<dimension>{}});
        },
        "[AABBTree::visit_elements_along_ray] Ray direction is zero");
    expect_invalid_input(
        [&] {
            tree.elements_along_segment({origin, nan});
        },
        "[AABBTree::visit_elements_along_segment] Segment end");
    expect_invalid_input(
        [&] {
            // A NaN from the distance functor must be rejected, not silently compared.
            tree.closest_element(origin, [](const Point<dimension>&, index_t) {
                return std::nan("");
            });
        },
        "[AABBTree::closest_element] Distance to element");
}
} // namespace
} // namespace quarn
