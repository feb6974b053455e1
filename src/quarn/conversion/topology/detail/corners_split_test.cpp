/*
 * Builds a section that has a one-vertex corner and a two-vertex corner. The two-vertex corner
 * carries a name, an inactive flag, a vertex attribute, a line boundary, a surface embedding and a
 * collection. The test checks that splitting leaves the one-vertex corner alone and turns the
 * other into two pieces that each keep all of this. It also checks the mapping contract against a
 * snapshot taken before the step.
 */
#include <quarn/conversion/topology/detail/corners_split.h>

#include <gtest/gtest.h>

#include <quarn/conversion/common/detail/initial_components.h>
#include <quarn/conversion/testing/mapping_contract.h>
#include <quarn/mesh/attribute_variable.h>
#include <quarn/mesh/point_set_builder.h>
#include <quarn/model/section_builder.h>
#include <quarn/model/testing/model_fixtures.h>

namespace quarn {
namespace internal {
namespace {
TEST(CornersSplit, EveryVertexBecomesACornerKeepingWhatTheCornerHad) {
    const std::vector<Point<2>> points{Point<2>({0., 0.}), Point<2>({1., 0.}),
                                       Point<2>({0., 1.})};
    Section section;
    SectionBuilder builder{section};
    testing::create_unique_vertices<Section>(builder, points);
    const auto surface =
        testing::add_surface(section, builder, points, {{0, 1, 2}});
    const auto line = testing::add_line(section, builder, points, {0, 1});
    const auto single = testing::add_corner(section, builder, points, 2);
    const auto pair = builder.add_corner();
    const auto& corner = section.corner(pair);
    {
        auto mesh = builder.corner_mesh_builder(pair);
        for (const auto u : {0u, 1u}) {
            mesh->create_point(points[u]);
            // Vertex u of the pair sits on unique vertex u, so piece u must stay on unique vertex
            // u.
            builder.set_unique_vertex({corner.component_id(), u}, u);
        }
    }
    auto weight =
        corner.mesh()
            .vertex_attribute_manager()
            .find_or_create_attribute<VariableAttribute, double>("weight", 0.);
    // Only vertex 1 gets 7 and vertex 0 keeps the default 0, so each piece's value shows which
    // vertex its attribute came from.
    weight->set_value(1, 7.);
    builder.set_corner_name(pair, "c");
    builder.set_corner_active(pair, false);
    builder.add_corner_line_boundary_relationship(corner, section.line(line));
    builder.add_corner_surface_internal_relationship(corner,
                                                     section.surface(surface));
    const auto& collection =
        section.corner_collection(builder.add_corner_collection());
    builder.add_corner_in_corner_collection(corner, collection);
    // Snapshot and initial set are taken after the whole setup, so the pair counts as initial.
    const auto snapshot = testing::snapshot_model(section);
    const auto initial = InitialComponents::of(section);

    SectionMappings mappings;
    check_and_split_corners(section, builder, mappings, initial);

    EXPECT_FALSE(section.has_corner(pair));
    EXPECT_TRUE(section.has_corner(single)) << "one vertex: left alone";
    const auto& outputs =
        mappings.components.at(ComponentType{"Corner"}).in2out(pair);
    ASSERT_EQ(outputs.size(), 2u);
    for (const index_t vertex : {0u, 1u}) {
        SCOPED_TRACE(vertex);
        // Outputs follow vertex order, so outputs[vertex] is the piece made from `vertex`.
        const auto& piece = section.corner(outputs[vertex]);
        ASSERT_EQ(piece.mesh().nb_vertices(), 1u);
        EXPECT_EQ(piece.mesh().point(0), points[vertex]);
        EXPECT_EQ(section.unique_vertex({piece.component_id(), 0}), vertex);
        EXPECT_EQ(piece.name(), "c");
        EXPECT_FALSE(piece.is_active());
        EXPECT_TRUE(section.is_boundary(piece, section.line(line)));
        EXPECT_TRUE(section.is_internal(piece, section.surface(surface)));
        EXPECT_TRUE(section.is_item(piece.id(), collection.id()));
        const auto value = piece.mesh()
                               .vertex_attribute_manager()
                               .find_attribute<double>("weight")
                               ->value(0);
        EXPECT_EQ(value, vertex == 1 ? 7. : 0.);
        const MeshVertex expected{piece.id(), 0};
        // Vertex (pair, vertex) maps to vertex 0 of its own piece and to nothing else.
        EXPECT_EQ(mappings.mesh_vertices.corners.in2out({pair, vertex}),
                  GenericMapping<MeshVertex>::OutputList{expected});
    }
    testing::expect_step_mapping_contract(snapshot, section, mappings);
}
} // namespace
} // namespace internal
} // namespace quarn
