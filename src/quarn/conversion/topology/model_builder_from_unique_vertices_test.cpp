/*
 * Exercises ModelBuilderFromUniqueVertices end to end on small models. Each case snapshots the
 * model, runs the constructor and update_model, and checks the returned mappings against the
 * snapshot with expect_mapping_contract. Further checks cover the model's components and
 * relations. The cases cover a single call and a refused second call, fused duplicate surfaces and
 * lines that keep their collections, and a block change that update_model throws on.
 */
#include <quarn/conversion/topology/model_builder_from_unique_vertices.h>

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include <quarn/basic/testing/expect_exception.h>
#include <quarn/conversion/blocks/testing/box_models.h>
#include <quarn/conversion/common/quarn_conversion_exception.h>
#include <quarn/conversion/testing/mapping_contract.h>
#include <quarn/model/section_builder.h>
#include <quarn/model/testing/model_fixtures.h>

namespace quarn {
namespace {
// A single triangle surface on three unique vertices. Its border becomes one closed line, and the
// surface comes out unchanged.
TEST(ModelBuilderFromUniqueVertices, UpdateRunsOnce) {
    const std::vector<Point<2>> points{Point<2>({0., 0.}), Point<2>({1., 0.}),
                                       Point<2>({0., 1.})};
    Section section;
    SectionBuilder builder{section};
    testing::create_unique_vertices<Section>(builder, points);
    const auto surface =
        testing::add_surface(section, builder, points, {{0, 1, 2}});
    const auto snapshot = testing::snapshot_model(section);
    // A temporary record: the builder keeps a copy, not a reference.
    ModelBuilderFromUniqueVertices<Section> reconstruction{
        section, ModelBuildTopologyParameters{false}};
    const auto mappings = reconstruction.update_model();
    testing::expect_mapping_contract(snapshot, section, mappings);
    EXPECT_EQ(mappings.unchanged_components.at(ComponentType{"Surface"}),
              std::vector<uuid>{surface});
    EXPECT_EQ(section.nb_lines(), 1u) << "the border, a loop";

    // The first call already handed out the mappings, so the second must throw before touching the
    // model.
    testing::expect_invalid_input<QuarnConversionModelException>(
        [&reconstruction] { reconstruction.update_model(); },
        "[ModelBuilderFromUniqueVertices::update_model] The model was "
        "already updated");
}

// Duplicated surfaces and lines become one component that keeps what
// each of them belonged to.
TEST(ModelBuilderFromUniqueVertices, FusedDuplicatesKeepEveryRelation) {
    // Both copies of the surface and of the closed line use the same three unique vertices. The
    // reconstruction therefore fuses each pair.
    const std::vector<Point<2>> points{Point<2>({0., 0.}), Point<2>({1., 0.}),
                                       Point<2>({0., 1.})};
    Section section;
    SectionBuilder builder{section};
    testing::create_unique_vertices<Section>(builder, points);
    std::vector<uuid> surfaces;
    std::vector<uuid> lines;
    std::vector<uuid> surface_collections;
    std::vector<uuid> line_collections;
    // Each copy gets its own surface collection and line collection, so the fused component must
    // end up in both.
    for (int copy = 0; copy < 2; ++copy) {
        surfaces.push_back(
            testing::add_surface(section, builder, points, {{0, 1, 2}}));
        lines.push_back(
            testing::add_line(section, builder, points, {0, 1, 2, 0}));
        surface_collections.push_back(builder.add_surface_collection());
        builder.add_surface_in_surface_collection(
            section.surface(surfaces.back()),
            section.surface_collection(surface_collections.back()));
        line_collections.push_back(builder.add_line_collection());
        builder.add_line_in_line_collection(
            section.line(lines.back()),
            section.line_collection(line_collections.back()));
    }
    const auto snapshot = testing::snapshot_model(section);
    ModelBuilderFromUniqueVertices<Section> reconstruction{
        section, ModelBuildTopologyParameters{false}};
    const auto mappings = reconstruction.update_model();
    testing::expect_mapping_contract(snapshot, section, mappings);

    ASSERT_EQ(section.nb_surfaces(), 1u);
    ASSERT_EQ(section.nb_lines(), 1u);
    const auto& surface = section.surfaces()[0];
    const auto& line = section.lines()[0];
    for (int copy = 0; copy < 2; ++copy) {
        SCOPED_TRACE(copy);
        // Each original surface maps to exactly one output surface: the fused one.
        EXPECT_EQ(mappings.components.at(ComponentType{"Surface"})
                      .in2out(surfaces[copy])
                      .size(),
                  1u);
        const auto surface_items = section.surface_collection_items(
            section.surface_collection(surface_collections[copy]));
        // The fused surface must still be an item of each copy's collection.
        EXPECT_TRUE(std::any_of(
            surface_items.begin(), surface_items.end(),
            [&surface](const auto& item) { return item.id() == surface.id(); }))
            << "the fused surface left a collection";
        const auto line_items = section.line_collection_items(
            section.line_collection(line_collections[copy]));
        EXPECT_TRUE(std::any_of(
            line_items.begin(), line_items.end(),
            [&line](const auto& item) { return item.id() == line.id(); }))
            << "the fused line left a collection";
    }
}

// Building this model and expecting it to be refused shows that update_model throws rather than
// guess a mapping when an old block is split and merged at once.
TEST(ModelBuilderFromUniqueVertices, BlockBothCutAndMergedIsRefused) {
    // Three unit cells along x. Old blocks: A on cell 0, B on cells 1 and
    // 2. The wall at x = 1 is gone and the one at x = 2, inside B, bounds
    // nothing: the new volumes are cells 0-1 (from A and part of B) and
    // cell 2 (the rest of B), neither a merge nor a split.
    testing::BoxModel model;
    const std::vector<std::array<double, 3>> cells{
        {0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    model.add_cell_faces(cells);
    // Returns the id of the unit square face at abscissa `x` in the plane x = const, given by its
    // four corners.
    const auto wall = [&model](double x) {
        return model.face({model.vertex(Point<3>({x, 0, 0})),
                           model.vertex(Point<3>({x, 1, 0})),
                           model.vertex(Point<3>({x, 1, 1})),
                           model.vertex(Point<3>({x, 0, 1}))});
    };
    // Collects the faces of cells [first, last) as block boundaries, leaving out the walls between
    // two cells of the range. For example, faces_of(1, 3) skips the wall at x = 2 in both cells
    // but keeps the wall at x = 1.
    const auto faces_of = [&](index_t first, index_t last) {
        std::vector<uuid> faces;
        for (auto c = first; c < last; ++c) {
            for (const auto& polygon :
                 model.box_faces(cells[c], model.unit_high(cells[c]))) {
                const auto id = model.face(polygon);
                // `inner` is the wall on a cell's low side, except for the first cell. `shared` is
                // the wall on its high side, except for the last cell.
                const bool inner = c > first && id == wall(double(c));
                const bool shared = c + 1 < last && id == wall(double(c + 1));
                if (!inner && !shared) {
                    faces.push_back(id);
                }
            }
        }
        return faces;
    };
    const auto a = model.add_hexahedral_block({cells[0]}, faces_of(0, 1), "A");
    const auto b =
        model.add_hexahedral_block({cells[1], cells[2]}, faces_of(1, 3), "B");
    // Removing the wall between A and B merges cell 0 with cell 1 across the old block border.
    model.remove_surface(wall(1));
    model.add_border_lines();
    // Regrouping: block borders are not turned into surfaces again.
    const ModelBuildTopologyParameters parameters{true};
    ModelBuilderFromUniqueVertices<BRep> reconstruction{model.brep, parameters};
    // The throw comes from update_model, after the constructor's repairs succeeded.
    try {
        reconstruction.update_model();
        ADD_FAILURE() << "no exception";
    } catch (const QuarnConversionModelException& e) {
        // Kind BROKEN_EXPECTATION, not INVALID_INPUT. The input was accepted, but the
        // identification met a mapping it cannot resolve.
        EXPECT_EQ(e.kind(), ExceptionKind::BROKEN_EXPECTATION);
        EXPECT_EQ(std::string{e.what()},
                  "[BRepBlockBuilder::transfer_block_meshes] Mapping "
                  "configuration not managed.");
    }
    // The exception leaves both old blocks in the model.
    EXPECT_TRUE(model.brep.has_block(a));
    EXPECT_TRUE(model.brep.has_block(b));
}
} // namespace
} // namespace quarn
