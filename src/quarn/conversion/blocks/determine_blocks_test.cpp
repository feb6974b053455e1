/*
 * Tests determine_blocks on small box models, and build_blocks on the definitions it returns. Each
 * test builds surfaces from polygons and, where needed, border lines, corners or free lines. It
 * then checks the returned blocks by their boundary sets (matched in any order through find_block)
 * and their internal surfaces, lines and corners, or it checks the exception kind and message.
 * NestedShells builds the same three nested shells in two insertion orders, so the result can be
 * checked for independence from surface order. The last two tests check that build_blocks refuses
 * unusable models with a warning and validates every definition before adding any block.
 */
#include <quarn/conversion/blocks/determine_blocks.h>

#include <functional>

#include <gtest/gtest.h>

#include <quarn/basic/log_capture.h>
#include <quarn/conversion/blocks/build_blocks.h>
#include <quarn/conversion/blocks/testing/box_models.h>
#include <quarn/conversion/blocks/testing/expect_conversion_error.h>
#include <quarn/conversion/common/quarn_conversion_exception.h>

namespace quarn {
namespace {
using testing::BoxModel;
using testing::expect_conversion_error;
using testing::sorted;

// Returns the definition whose boundary is exactly `boundary` (any order).
const BlockRelationships*
find_block(const std::vector<BlockRelationships>& blocks,
           const std::vector<uuid>& boundary) {
    // Both boundary lists are sorted before comparing, so a block matches whatever order
    // determine_blocks listed its surfaces in. The first match is returned, so two blocks with the
    // same boundary set cannot be told apart here.
    for (const auto& block : blocks) {
        if (sorted(block.boundary_surfaces) == sorted(boundary)) {
            return &block;
        }
    }
    // Callers either compare the result with nullptr or assert on it before dereferencing.
    return nullptr;
}

TEST(DetermineBlocks, ClosedSurfaceBoundsOneBlockWhateverItsOrientation) {
    // The outside of the shell is a volume too, of negative signed volume
    // for either orientation of the polygons: it is dropped.
    for (const bool inwards : {false, true}) {
        SCOPED_TRACE(inwards);
        BoxModel model;
        // All six faces of the 1 x 2 x 3 box go into a single surface, so that surface alone
        // closes the shell, whichever way its polygons face.
        const auto shell =
            model.add_surface(model.box_faces({0, 0, 0}, {1, 2, 3}, inwards));
        const auto blocks = determine_blocks(model.brep);
        // Only the inside volume survives, bounded by that one surface with nothing internal.
        ASSERT_EQ(blocks.size(), 1u);
        EXPECT_EQ(blocks[0].boundary_surfaces, std::vector<uuid>{shell});
        EXPECT_TRUE(blocks[0].internal_surfaces.empty());
    }
}

TEST(DetermineBlocks, ShellOfSurfacesMeetingAtLinesIsOneBlock) {
    BoxModel model;
    // One surface per face, six in all, in the order the checks below expect.
    const auto faces = model.add_box_surfaces({0, 0, 0}, {1, 1, 1});
    // The lines where faces meet are what the walk turns around to pass from one sided surface to
    // the next.
    model.add_border_lines();
    const auto blocks = determine_blocks(model.brep);
    ASSERT_EQ(blocks.size(), 1u);
    // Surfaces are listed in model surface order, which here is the order of addition.
    EXPECT_EQ(blocks[0].boundary_surfaces, faces) << "in model order";
}

TEST(DetermineBlocks, SharedFaceBoundsBothBlocksAndBuildBlocksRelatesThem) {
    BoxModel model;
    auto left = model.add_box_surfaces({0, 0, 0}, {1, 1, 1});
    // The right box spans x from 1 to 2, so its face 4 lies on the same plane square as face 5 of
    // the left box.
    auto right = model.add_box_surfaces({1, 0, 0}, {2, 1, 1});
    // Face 5 of the left box (x = 1) and face 4 of the right one are the
    // same square: keep one surface for both.
    model.builder.remove_surface(model.brep.surface(right[4]));
    // The helper's polygon list is kept in step with the surfaces. Entry 10 is the right box's
    // face 4, coming after the six entries of the left box.
    model.surface_polygons.erase(model.surface_polygons.begin() + 10);
    // The right box now lists the shared wall, so find_block expects it in both boundaries.
    right[4] = left[5];
    model.add_border_lines();

    const auto blocks = determine_blocks(model.brep);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_NE(find_block(blocks, left), nullptr);
    EXPECT_NE(find_block(blocks, right), nullptr);

    // build_blocks turns the two definitions into blocks. The shared wall must then be incident to
    // both blocks, and each block must have six boundaries.
    build_blocks(model.brep, model.builder);
    ASSERT_EQ(model.brep.nb_blocks(), 2u);
    const auto& shared = model.brep.surface(left[5]);
    EXPECT_EQ(model.brep.incidences(shared).size(), 2u);
    for (const auto& block : model.brep.blocks()) {
        EXPECT_EQ(model.brep.boundaries(block).size(), 6u);
    }
}

// Three nested closed shells A > B > C, with a floating sheet inside C and
// free corners and lines at each level.
struct NestedShells {
    // B is always added second, so surface order is C, B, A or A, B, C. The lambdas capture by
    // reference so that they set the members a and c.
    explicit NestedShells(bool innermost_first) {
        const std::function<void()> add_a = [&] {
            a = model.add_surface(model.box_faces({0, 0, 0}, {10, 10, 10}));
        };
        const std::function<void()> add_c = [&] {
            c = model.add_surface(model.box_faces({4, 4, 4}, {6, 6, 6}));
        };
        (innermost_first ? add_c : add_a)();
        b = model.add_surface(model.box_faces({2, 2, 2}, {8, 8, 8}));
        (innermost_first ? add_a : add_c)();
        // The triangle lies in the plane z = 4.5, inside C, which spans 4 to 6 on every axis, and
        // it touches no shell.
        sheet = model.add_surface({{model.vertex(Point<3>({4.5, 4.5, 4.5})),
                                    model.vertex(Point<3>({5.5, 4.5, 4.5})),
                                    model.vertex(Point<3>({5, 5.5, 4.5}))}});
        // Lines around the sheet join its two faces into one flat volume.
        model.add_border_lines();
        auto& builder = model.builder;
        const auto point = [&](double x, double y, double z) {
            return model.vertex(Point<3>({x, y, z}));
        };
        // Each point sits in one region: (5,5,5) inside C, (3,3,3) between C and B, (1,1,1)
        // between B and A, and (20,20,20) outside A.
        const auto in_c = point(5, 5, 5);
        const auto in_b = point(3, 3, 3);
        const auto in_a = point(1, 1, 1);
        const auto outside = point(20, 20, 20);
        corner_c = testing::add_corner(model.brep, builder, model.points, in_c);
        corner_a = testing::add_corner(model.brep, builder, model.points, in_a);
        // The outside corner's id is not kept, because no block may list it.
        testing::add_corner(model.brep, builder, model.points, outside);
        // The segment runs from (3,3,3) to (3,3,3.5), staying in the region between B and C.
        line_b = testing::add_line(model.brep, builder, model.points,
                                   {in_b, point(3, 3, 3.5)});
    }

    BoxModel model;
    uuid a, b, c, sheet, corner_c, corner_a, line_b;
};

TEST(DetermineBlocks, NestedShellsBoundTheSmallestBlockAroundThem) {
    // The result must not depend on which shell comes first: every inside
    // test sees the inner shells of a block.
    for (const bool innermost_first : {false, true}) {
        SCOPED_TRACE(innermost_first);
        NestedShells nested{innermost_first};
        // Each closed shell has an inside and an outside volume. The outsides have negative signed
        // volume and are dropped, which leaves three blocks.
        const auto blocks = determine_blocks(nested.model.brep);
        ASSERT_EQ(blocks.size(), 3u);
        // A block is bounded by its own shell plus the shell directly inside it, so A's block is
        // bounded by {a, b}, B's block by {b, c} and C's block by {c}.
        const auto* in_a = find_block(blocks, {nested.a, nested.b});
        const auto* in_b = find_block(blocks, {nested.b, nested.c});
        const auto* in_c = find_block(blocks, {nested.c});
        ASSERT_TRUE(in_a && in_b && in_c);
        // The sheet is internal only to the smallest block around it, not to the blocks that
        // enclose that one.
        EXPECT_EQ(in_c->internal_surfaces, std::vector<uuid>{nested.sheet});
        EXPECT_TRUE(in_a->internal_surfaces.empty());
        EXPECT_TRUE(in_b->internal_surfaces.empty());
        EXPECT_EQ(in_c->internal_corners, std::vector<uuid>{nested.corner_c});
        EXPECT_EQ(in_a->internal_corners, std::vector<uuid>{nested.corner_a})
            << "the corner outside every shell is left out";
        EXPECT_TRUE(in_b->internal_corners.empty());
        EXPECT_EQ(in_b->internal_lines, std::vector<uuid>{nested.line_b});
        EXPECT_TRUE(in_a->internal_lines.empty());
        EXPECT_TRUE(in_c->internal_lines.empty());
    }
}

TEST(DetermineBlocks, SheetHangingFromAShellLineIsInternalToItsBlock) {
    // A triangle hangs inside the unit cube from the cube's edge x = y = 0:
    // around that line its two faces look at the cube's volume.
    BoxModel model;
    const auto faces = model.add_box_surfaces({0, 0, 0}, {1, 1, 1});
    // The first two vertices lie on the cube edge x = y = 0, and the third is the cube centre.
    const auto sheet = model.add_surface(
        {{model.vertex(Point<3>({0, 0, 0})), model.vertex(Point<3>({0, 0, 1})),
          model.vertex(Point<3>({0.5, 0.5, 0.5}))}});
    model.add_border_lines();
    const auto blocks = determine_blocks(model.brep);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].boundary_surfaces, faces);
    // The sheet's faces look at the cube's volume, so it becomes internal without any inside test.
    EXPECT_EQ(blocks[0].internal_surfaces, std::vector<uuid>{sheet});
}

TEST(DetermineBlocks, ModelsWithoutVolume) {
    {
        SCOPED_TRACE("open sheet: both faces are one flat volume");
        BoxModel model;
        // A single open triangle: its two faces meet around its border lines and make one flat
        // volume, which is not positive and so yields no block.
        model.add_surface({{model.vertex(Point<3>({0, 0, 0})),
                            model.vertex(Point<3>({1, 0, 0})),
                            model.vertex(Point<3>({0, 1, 0}))}});
        model.add_border_lines();
        // Captures info level, so the message about finding no block can be checked.
        LogCapture log{Logger::Level::info};
        EXPECT_TRUE(determine_blocks(model.brep).empty());
        EXPECT_TRUE(log.contains(Logger::Level::info,
                                 "[BRepBlocksFinder::determine_blocks] No "
                                 "Block were determined"));
    }
    {
        SCOPED_TRACE("surfaces without polygons face nothing");
        BoxModel model;
        // A surface without polygons faces no volume, so no volume exists at all and
        // determine_blocks throws.
        model.builder.add_surface();
        expect_conversion_error(
            [&] { determine_blocks(model.brep); },
            ExceptionKind::BROKEN_EXPECTATION,
            "[BRepBlocksBuilder::remove_inverted_blocks] No inverted Block "
            "found");
    }
    {
        SCOPED_TRACE("a closed surface beside an empty one");
        BoxModel model;
        // The polygon-less surface is ignored once another surface provides a volume.
        model.builder.add_surface();
        const auto shell =
            model.add_surface(model.box_faces({0, 0, 0}, {1, 1, 1}));
        const auto blocks = determine_blocks(model.brep);
        ASSERT_EQ(blocks.size(), 1u);
        EXPECT_EQ(blocks[0].boundary_surfaces, std::vector<uuid>{shell});
    }
}

TEST(DetermineBlocks, UndecidableComponentsInsideABlockThrow) {
    {
        SCOPED_TRACE("floating surface of degenerate polygons");
        BoxModel model;
        model.add_surface(model.box_faces({0, 0, 0}, {4, 4, 4}));
        // The three vertices are collinear, so the only polygon has no area and cannot be located
        // inside the box.
        model.add_surface({{model.vertex(Point<3>({1, 1, 1})),
                            model.vertex(Point<3>({2, 2, 2})),
                            model.vertex(Point<3>({3, 3, 3}))}});
        expect_conversion_error([&] { determine_blocks(model.brep); },
                                ExceptionKind::BROKEN_EXPECTATION,
                                "[surface_has_point_in_block] Cannot confirm "
                                "if surface");
    }
    {
        SCOPED_TRACE("free line of degenerate edges");
        BoxModel model;
        model.add_surface(model.box_faces({0, 0, 0}, {4, 4, 4}));
        const auto u = model.vertex(Point<3>({1, 1, 1}));
        // Both ends are the same vertex, so the line's single edge has zero length.
        testing::add_line(model.brep, model.builder, model.points, {u, u});
        try {
            determine_blocks(model.brep);
            ADD_FAILURE() << "no exception";
        } catch (const QuarnConversionModelException& e) {
            EXPECT_EQ(e.kind(), ExceptionKind::BROKEN_EXPECTATION);
            EXPECT_EQ(
                std::string{e.what()}.rfind(
                    "[line_has_point_in_block] Cannot confirm if line", 0),
                0u);
            // The exception carries the point of the line's vertex 0, here (1,1,1).
            const auto* point = std::any_cast<Point<3>>(&e.data());
            ASSERT_NE(point, nullptr);
            EXPECT_EQ(*point, Point<3>({1, 1, 1}));
        }
    }
    {
        SCOPED_TRACE("free corner without vertex");
        BoxModel model;
        model.add_surface(model.box_faces({0, 0, 0}, {4, 4, 4}));
        // A corner with no vertex has no point to test, and is reported as invalid input rather
        // than a broken expectation.
        model.builder.add_corner();
        expect_conversion_error([&] { determine_blocks(model.brep); },
                                ExceptionKind::INVALID_INPUT,
                                "[determine_blocks] Free Corner");
    }
}

TEST(BuildBlocks, RefusesModelsWithoutSurfaceOrWithBlocks) {
    BoxModel empty;
    BoxModel with_block;
    with_block.add_surface(with_block.box_faces({0, 0, 0}, {1, 1, 1}));
    with_block.builder.add_block();
    // One model has no surface and the other already has a block; build_blocks must leave the
    // block count unchanged and log a warning for both.
    for (auto* model : {&empty, &with_block}) {
        LogCapture log{Logger::Level::warn};
        const auto nb_blocks = model->brep.nb_blocks();
        build_blocks(model->brep, model->builder);
        EXPECT_EQ(model->brep.nb_blocks(), nb_blocks);
        EXPECT_TRUE(log.contains(Logger::Level::warn,
                                 "[build_blocks] Cannot build BRep blocks"));
    }
}

TEST(BuildBlocks, DefinitionNamingAnAbsentComponentThrows) {
    BoxModel model;
    const auto shell = model.add_surface(model.box_faces({0, 0, 0}, {1, 1, 1}));
    std::vector<BlockRelationships> definitions(2);
    definitions[0].boundary_surfaces = {shell};
    // Definition 0 is valid, but definition 1 names a line that the model does not have.
    definitions[1].internal_lines = {uuid{}};
    expect_conversion_error(
        [&] { build_blocks(model.brep, model.builder, definitions); },
        ExceptionKind::INVALID_INPUT, "[build_blocks] Block definition 1");
    // Validation runs over all definitions first, so not even definition 0 gets built.
    EXPECT_EQ(model.brep.nb_blocks(), 0u) << "checked before adding";
}
} // namespace
} // namespace quarn
