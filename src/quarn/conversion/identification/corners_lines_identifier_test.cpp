/*
 * Checks whole-model identification on small hand-built models: two squares sharing an edge in
 * both modes, and a surface collection that brings the shared line back. It also covers corners
 * stacked on one unique vertex being merged with their names, relations, collections and mappings.
 * Exception tests cover malformed corners, line vertices without a unique vertex, and a glued line
 * that would carry three corners. identify() takes every current corner and line as initial,
 * snapshots the model first and ends with the mapping contract check, on either a caller's
 * identifier or one it owns.
 */
#include <quarn/conversion/identification/corners_lines_identifier.h>

#include <functional>

#include <gtest/gtest.h>

#include <quarn/basic/testing/expect_exception.h>
#include <quarn/conversion/common/quarn_conversion_exception.h>
#include <quarn/conversion/identification/testing/hand_built_model.h>
#include <quarn/conversion/testing/mapping_contract.h>
#include <quarn/mesh/edged_curve_builder.h>
#include <quarn/mesh/point_set_builder.h>

namespace quarn {
namespace {
// Every typed test below runs for Section and for BRep.
template <typename Model>
class CornersLinesIdentifierTest : public ::testing::Test {};
using Models = ::testing::Types<Section, BRep>;
TYPED_TEST_SUITE(CornersLinesIdentifierTest, Models);

using testing::LineShape;

// Reads vertex 0 of each corner mesh and sorts the unique vertices, so the comparison ignores
// corner order.
template <typename Model>
std::vector<index_t> corner_unique_vertices(const Model& model) {
    std::vector<index_t> result;
    for (const auto& corner : model.corners()) {
        result.push_back(model.unique_vertex({corner.component_id(), 0}));
    }
    std::sort(result.begin(), result.end());
    return result;
}

// Identifies the corners and lines of the whole model, every component
// initial, and checks the mapping contract.
template <typename Model>
void identify(Model& model, bool regroup_components,
              internal::CornersLinesIdentifier<Model>* identifier = nullptr) {
    // All current corners and lines count as initial, so every element that gets replaced receives
    // a mapping entry.
    std::vector<uuid> corners;
    for (const auto& corner : model.corners()) {
        corners.push_back(corner.id());
    }
    std::vector<uuid> lines;
    for (const auto& line : model.lines()) {
        lines.push_back(line.id());
    }
    // Snapshot taken before any identifier step, so the contract sees the model as it was.
    const auto snapshot = testing::snapshot_model(model);
    // Stays empty when the caller supplies an identifier; otherwise it keeps the local one alive
    // until the call ends.
    std::unique_ptr<internal::CornersLinesIdentifier<Model>> owned;
    if (!identifier) {
        owned = std::make_unique<internal::CornersLinesIdentifier<Model>>(
            model, regroup_components);
        identifier = owned.get();
    }
    // Stored before the run, so identify_corners_and_lines does not build the inventory itself.
    identifier->build_unique_edges_inventory();
    identifier->identify_corners_and_lines(corners, lines);
    testing::expect_step_mapping_contract(snapshot, model,
                                          identifier->mappings());
}

TYPED_TEST(CornersLinesIdentifierTest, TwoSquaresAsSeparateMeshes) {
    // Both modes must give the same two corners; only the line on the shared edge differs.
    for (const bool regroup : {false, true}) {
        SCOPED_TRACE(regroup ? "regroup" : "keep borders");
        testing::TwoSquares<TypeParam> fixture;
        // Created here and handed to identify(), so should_be_corner can still be queried after
        // the run.
        internal::CornersLinesIdentifier<TypeParam> identifier{fixture.model,
                                                               regroup};
        identify(fixture.model, regroup, &identifier);
        // 1 and 4 join three wireframe edges when the shared edge carries
        // a line; without it, the surface on each side changes there.
        EXPECT_EQ(corner_unique_vertices(fixture.model),
                  (std::vector<index_t>{1, 4}));
        // The two outer lines appear in both modes; the shared edge {1, 4} adds a third line only
        // when borders are kept.
        std::vector<LineShape> expected{{{{0, 1}, {0, 3}, {3, 4}}, 4, 2, 0},
                                        {{{1, 2}, {2, 5}, {4, 5}}, 4, 2, 0}};
        if (!regroup) {
            expected.push_back({{{1, 4}}, 2, 2, 0});
        }
        EXPECT_EQ(fixture.line_shapes(), expected);
        const auto vertex = identifier.wireframe_vertex_id(0).value();
        EXPECT_FALSE(identifier.should_be_corner(vertex))
            << "both edges have the left square on one side";
    }
}

// In regroup mode the two squares alone give two lines; putting only the left square in a surface
// collection brings the shared edge back as a third line.
TYPED_TEST(CornersLinesIdentifierTest, CollectionSeparatesTheSquares) {
    testing::TwoSquares<TypeParam> fixture;
    auto& builder = fixture.builder;
    builder.add_surface_in_surface_collection(
        fixture.model.surface(fixture.left),
        fixture.model.surface_collection(builder.add_surface_collection()));
    identify(fixture.model, true);
    EXPECT_EQ(fixture.line_shapes().size(), 3u)
        << "the shared edge is a boundary edge again";
}

TYPED_TEST(CornersLinesIdentifierTest, CornersOnOneUniqueVertexMerge) {
    // Three unique vertices: corners a1, a2 and a3 all sit on 0, b1 and b2 on 2, and line l runs
    // over 0, 1, 2.
    testing::HandBuiltModel<TypeParam> fixture{3};
    auto& model = fixture.model;
    auto& builder = fixture.builder;
    const std::vector<uuid> a{fixture.add_corner(0, "a1"),
                              fixture.add_corner(0, "a2"),
                              fixture.add_corner(0, "a3")};
    const std::vector<uuid> b{fixture.add_corner(2, "b1"),
                              fixture.add_corner(2, "b2")};
    const auto line = fixture.add_chain({0, 1, 2}, false, "l");
    // Only a2 bounds the line and only a3 belongs to a collection, so the checks below show both
    // facts carried over to the merged corner.
    builder.add_corner_line_boundary_relationship(model.corner(a[1]),
                                                  model.line(line));
    const auto& collection =
        model.corner_collection(builder.add_corner_collection());
    builder.add_corner_in_corner_collection(model.corner(a[2]), collection);
    internal::CornersLinesIdentifier<TypeParam> identifier{model, false};
    identify(model, false, &identifier);

    // Five corners on two unique vertices leave two, one per unique vertex.
    ASSERT_EQ(model.nb_corners(), 2u);
    const auto& merged = model.corners()[0];
    // The merged name joins the old names with underscores, in the order the corners were added.
    EXPECT_EQ(merged.name(), "a1_a2_a3");
    EXPECT_EQ(model.corners()[1].name(), "b1_b2");
    EXPECT_TRUE(model.is_item(merged.id(), collection.id()));
    EXPECT_TRUE(model.has_line(line)) << "the line runs between the corners";
    EXPECT_EQ(model.nb_boundaries(line), 2u);
    EXPECT_TRUE(model.is_boundary(merged, model.line(line)));
    const auto& mappings = identifier.mappings();
    // Each old corner maps to the merged one, both as a component and through its single mesh
    // vertex 0.
    for (const auto& old : a) {
        EXPECT_EQ(mappings.components.at(ComponentType{"Corner"}).in2out(old),
                  (GenericMapping<uuid>::OutputList{merged.id()}));
        EXPECT_EQ(mappings.mesh_vertices.corners.in2out({old, 0}),
                  (GenericMapping<MeshVertex>::OutputList{{merged.id(), 0}}));
    }
}

// Each case spoils a fresh fixture; the run must throw QuarnConversionModelException, whose
// message expect_invalid_input checks against prefix.
TEST(CornersLinesIdentifier, InvalidInput) {
    using Fixture = testing::HandBuiltModel<Section>;
    struct Case {
        const char* title;
        index_t nb_unique_vertices;
        std::function<void(Fixture&)> spoil;
        const char* prefix;
    };
    const std::vector<Case> cases{
        {"corner with two points", 2,
         [](Fixture& f) {
             // add_corner(0) already gives the corner one point, and this second point makes it a
             // two-point corner.
             f.builder.corner_mesh_builder(f.add_corner(0))
                 ->create_point(Fixture::place(1));
         },
         "[ModelBuilderFromUniqueVertices::add_corner_to_wireframe] Manage "
         "only one vertex corners"},
        {"corner without point", 2, [](Fixture& f) { f.builder.add_corner(); },
         "[ModelBuilderFromUniqueVertices::add_corner_to_wireframe] Manage "
         "only one vertex corners"},
        {"line vertex without unique vertex", 2,
         [](Fixture& f) {
             const auto line = f.add_chain({0, 1});
             // Line vertex 1 loses its unique vertex, so adding the line to the wireframe fails.
             f.builder.unset_unique_vertex(
                 {f.model.line(line).component_id(), 1});
         },
         "[CornersLinesIdentifier::add_line_to_wireframe] Missing unique "
         "vertex"},
        {"model without unique vertices", 0,
         [](Fixture& f) {
             // Built through the plain builder on a fixture with zero unique vertices, so neither
             // line vertex has one.
             const auto line = f.builder.add_line();
             auto mesh = f.builder.line_mesh_builder(line);
             mesh->create_point(Fixture::place(0));
             mesh->create_point(Fixture::place(1));
             mesh->create_edge(0, 1);
         },
         "[CornersLinesIdentifier::add_line_to_wireframe] Missing unique "
         "vertex"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.title);
        // The fixture is sized per case, with 0 for the case without unique vertices.
        Fixture fixture{test.nb_unique_vertices};
        test.spoil(fixture);
        internal::CornersLinesIdentifier<Section> identifier{fixture.model,
                                                             false};
        // Empty spans mean no initial component, so the failure comes from reading the model
        // itself.
        testing::expect_invalid_input<QuarnConversionModelException>(
            [&identifier] { identifier.identify_corners_and_lines({}, {}); },
            test.prefix);
    }
}

TEST(CornersLinesIdentifier, CornerExceptionData) {
    // Without points, the corner has no point and the exception carries no data; with two points,
    // it carries data.
    for (const bool with_points : {false, true}) {
        testing::HandBuiltModel<Section> fixture{2};
        const auto corner = fixture.builder.add_corner();
        if (with_points) {
            auto mesh = fixture.builder.corner_mesh_builder(corner);
            mesh->create_point(fixture.place(0));
            mesh->create_point(fixture.place(1));
        }
        internal::CornersLinesIdentifier<Section> identifier{fixture.model,
                                                             false};
        try {
            identifier.identify_corners_and_lines({}, {});
            ADD_FAILURE() << "no exception";
        } catch (const QuarnConversionModelException& e) {
            EXPECT_EQ(e.data().has_value(), with_points)
                << "the first point when there is one";
        }
    }
}

// Corners on unique vertices 0 and 3 bound the first line and the corner on 2 bounds the second;
// vertex 1 has no corner, so the two lines glue and the glued line would get three corners.
TEST(CornersLinesIdentifier, GluedLinesWithThreeCorners) {
    testing::HandBuiltModel<Section> fixture{4};
    auto& model = fixture.model;
    auto& builder = fixture.builder;
    const auto first = fixture.add_chain({0, 1});
    const auto second = fixture.add_chain({1, 2});
    for (const auto& [corner, line] : std::vector<std::pair<index_t, uuid>>{
             {0, first}, {3, first}, {2, second}}) {
        builder.add_corner_line_boundary_relationship(
            model.corner(fixture.add_corner(corner)), model.line(line));
    }
    // The steps run one by one with regroup on, so the throw comes from gluing itself rather than
    // from the full pipeline.
    internal::CornersLinesIdentifier<Section> identifier{model, true};
    identifier.build_unique_edges_inventory();
    identifier.build_wireframe_step();
    try {
        identifier.merge_lines_not_bounded_by_corners({first, second});
        ADD_FAILURE() << "no exception";
    } catch (const QuarnConversionModelException& e) {
        EXPECT_EQ(e.kind(), ExceptionKind::BROKEN_EXPECTATION);
        EXPECT_STREQ(e.what(),
                     "[ModelBuilderFromUniqueVertices::transfer_line_surface_"
                     "relationships] More than 2 corners to transfer on the "
                     "new line is not possible (here 3)");
    }
}
} // namespace
} // namespace quarn
