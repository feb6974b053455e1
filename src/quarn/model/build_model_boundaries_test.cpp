/*
 * Checks that build_model_boundaries keeps only the lines bounding one surface (in a Section) or
 * the surfaces bounding one block (in a BRep), and groups them into boundaries. The Section case
 * is built by hand from points, surfaces, lines and corner relationships, so that the corner links
 * decide which lines join one group. It also checks the group order, the generated name and that a
 * second call leaves existing boundaries in place.
 */
#include <quarn/model/build_model_boundaries.h>

#include <gtest/gtest.h>

#include <quarn/model/testing/model_fixtures.h>

namespace quarn {
namespace {
// Collects the uuids of a component range in iteration order, so the comparisons below check the
// order of the items as well as the items themselves.
template <typename Range>
std::vector<uuid> ids(const Range& range) {
    std::vector<uuid> result;
    for (const auto& component : range) {
        result.push_back(component.id());
    }
    return result;
}

TEST(BuildModelBoundaries, SectionGroupsOuterLinesByCorners) {
    // Two squares side by side; the middle line bounds both and stays out.
    // A separate triangle makes a second group.
    const std::vector<Point<2>> points{
        Point<2>({0., 0.}), Point<2>({1., 0.}), Point<2>({2., 0.}),
        Point<2>({0., 1.}), Point<2>({1., 1.}), Point<2>({2., 1.}),
        Point<2>({5., 5.}), Point<2>({6., 5.}), Point<2>({5., 6.})};
    Section section;
    SectionBuilder builder{section};
    testing::create_unique_vertices<Section>(builder, points);
    const auto& left = section.surface(
        testing::add_surface(section, builder, points, {{0, 1, 4, 3}}));
    const auto& right = section.surface(
        testing::add_surface(section, builder, points, {{1, 2, 5, 4}}));
    const auto& island = section.surface(
        testing::add_surface(section, builder, points, {{6, 7, 8}}));
    // Adds a line through the given point indices and returns the model's reference to it, so it
    // can be passed to the relationship calls.
    const auto line = [&](std::vector<index_t> chain) -> const Line<2>& {
        return section.line(testing::add_line(section, builder, points, chain));
    };
    const auto& bottom = line({0, 1, 2});
    const auto& middle = line({1, 4});
    const auto& outer = line({2, 5, 4, 3, 0});
    // The loop starts and ends at point 6, and no corner is added there, so it shares no corner
    // with any other line and can only form a group of its own.
    const auto& loop = line({6, 7, 8, 6});
    for (const auto* surface : {&left, &right}) {
        builder.add_line_surface_boundary_relationship(middle, *surface);
    }
    builder.add_line_surface_boundary_relationship(bottom, left);
    builder.add_line_surface_boundary_relationship(outer, right);
    builder.add_line_surface_boundary_relationship(loop, island);
    // Points 3 and 5 get no corner because they lie inside the outer chain. A corner is linked to
    // a chain only where its point is the chain's first or last mesh vertex. That gives bottom (0,
    // 2), middle (1, 4) and outer (2, 0), so bottom and outer share corners 0 and 2. Corners 1 and
    // 4 touch only the excluded middle line.
    for (const auto at : {0, 1, 2, 4}) {
        const auto& corner =
            section.corner(testing::add_corner(section, builder, points, at));
        for (const auto* chain : {&bottom, &middle, &outer}) {
            const auto& vertices = chain->mesh();
            for (index_t v = 0; v < vertices.nb_vertices(); ++v) {
                if (vertices.point(v) == points[at] &&
                    (v == 0 || v + 1 == vertices.nb_vertices())) {
                    builder.add_corner_line_boundary_relationship(corner,
                                                                  *chain);
                }
            }
        }
    }

    // Bottom and outer each bound one surface and are joined by corners 0 and 2, so they form
    // boundary 0. The loop alone forms boundary 1, and the middle line, which bounds two surfaces,
    // is in neither.
    detail::build_model_boundaries(section, builder);
    ASSERT_EQ(section.nb_model_boundaries(), 2u);
    const auto boundaries = section.model_boundaries();
    EXPECT_EQ(ids(section.model_boundary_items(boundaries[0])),
              (std::vector<uuid>{bottom.id(), outer.id()}));
    EXPECT_EQ(boundaries[0].name().value(), "boundary_0");
    EXPECT_EQ(ids(section.model_boundary_items(boundaries[1])),
              (std::vector<uuid>{loop.id()}));

    // The model now has model boundaries, so this call must add none.
    detail::build_model_boundaries(section, builder);
    EXPECT_EQ(section.nb_model_boundaries(), 2u) << "existing ones are kept";
}

TEST(BuildModelBoundaries, BRepUsesSurfacesBoundingOneBlock) {
    BRep brep;
    BRepBuilder builder{brep};
    const auto& a = brep.block(builder.add_block());
    const auto& b = brep.block(builder.add_block());
    const auto& outer = brep.surface(builder.add_surface());
    const auto& shared = brep.surface(builder.add_surface());
    // Outer bounds only block a and becomes a candidate. Shared bounds both a and b and is left
    // out, so the single boundary holds outer alone.
    builder.add_surface_block_boundary_relationship(outer, a);
    builder.add_surface_block_boundary_relationship(shared, a);
    builder.add_surface_block_boundary_relationship(shared, b);
    detail::build_model_boundaries(brep, builder);
    ASSERT_EQ(brep.nb_model_boundaries(), 1u);
    EXPECT_EQ(ids(brep.model_boundary_items(brep.model_boundaries()[0])),
              (std::vector<uuid>{outer.id()}));
}
} // namespace
} // namespace quarn
