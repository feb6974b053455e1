/*
 * Checks find_duplicated_components on hand-built sections and breps with components that share
 * the bucket key, pass or fail the first-element test, or list elements in another order or
 * direction.
 */
#include <quarn/conversion/identification/find_duplicated_components.h>

#include <gtest/gtest.h>

#include <quarn/conversion/identification/testing/hand_built_model.h>

namespace quarn {
namespace {
template <typename Model>
class FindDuplicatedComponents : public ::testing::Test {};
using Models = ::testing::Types<Section, BRep>;
TYPED_TEST_SUITE(FindDuplicatedComponents, Models);

using Groups = std::vector<std::vector<uuid>>;

TYPED_TEST(FindDuplicatedComponents, Lines) {
    testing::HandBuiltModel<TypeParam> fixture{6};
    const auto reference = fixture.add_chain({0, 1, 2});
    // One more mesh vertex on the same unique vertices: not a duplicate.
    fixture.add_line({0, 1, 2, 2}, {{0, 1}, {1, 2}, {2, 3}});
    // Same vertices, other edges: not a duplicate.
    fixture.add_line({0, 1, 2}, {{0, 1}, {0, 2}});
    const auto other = fixture.add_chain({3, 4});
    const auto reversed = fixture.add_chain({2, 1, 0});
    const auto other_copy = fixture.add_chain({4, 3});
    // Same sizes and smallest vertex as the reference, one vertex off.
    fixture.add_chain({0, 1, 5});
    const auto copy = fixture.add_chain({0, 1, 2});
    const auto& model = fixture.model;
    // The line with edges 0-1 and 0-2 and the chain on 0 1 5 share the reference's key (3, 2, 0).
    // Both pass the first-element test on edge 0-1, then fail, on edge 0-2 and on vertex 5.
    EXPECT_EQ(internal::find_duplicated_components(model, model.lines()),
              (Groups{{reference, reversed, copy}, {other, other_copy}}));
}

TYPED_TEST(FindDuplicatedComponents, Surfaces) {
    testing::HandBuiltModel<TypeParam> fixture{5};
    const auto square = fixture.add_surface_on({{0, 1, 2}, {0, 2, 3}});
    // Has the same key as `square`, but its first triangle 0 1 3 is not among square's, so the
    // quick test rejects it; the surface on vertex 4 below fails the same way.
    fixture.add_surface_on({{0, 1, 3}, {1, 2, 3}});
    const auto turned = fixture.add_surface_on({{3, 2, 0}, {1, 0, 2}});
    fixture.add_surface_on({{0, 1, 4}, {0, 4, 3}});
    const auto& model = fixture.model;
    EXPECT_EQ(internal::find_duplicated_components(model, model.surfaces()),
              (Groups{{square, turned}}))
        << "triangles listed in the other direction or from another vertex "
           "are the same polygons";
}
} // namespace
} // namespace quarn
