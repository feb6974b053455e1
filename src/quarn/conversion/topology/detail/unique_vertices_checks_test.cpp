/*
 * Tests the three input checks on small two- and three-dimensional fixtures. Each failing case
 * starts from a model that would pass, adds exactly one fault, and expects the full message of the
 * exception it causes. A fully registered Section with a surface, a line and a corner must pass.
 * is_model_simplicial is tried with no surface, with a triangulated surface, and after adding a
 * polygonal surface.
 */
#include <quarn/conversion/topology/detail/unique_vertices_checks.h>

#include <functional>

#include <gtest/gtest.h>

#include <quarn/basic/testing/expect_exception.h>
#include <quarn/conversion/common/quarn_conversion_exception.h>
#include <quarn/model/brep_builder.h>
#include <quarn/model/section_builder.h>
#include <quarn/model/testing/model_fixtures.h>

namespace quarn {
namespace internal {
namespace {
// Points shared by the two-dimensional cases; create_unique_vertices gives each one a unique
// vertex.
const std::vector<Point<2>> SQUARE{Point<2>({0., 0.}), Point<2>({1., 0.}),
                                   Point<2>({1., 1.}), Point<2>({0., 1.})};

// Adds the common prefix, so each case passes only the end of its message.
void expect_check_error(const Section& section, const std::string& message) {
    testing::expect_invalid_input<QuarnConversionModelException>(
        [&section] { check_unique_vertices(section); },
        "[ModelBuilderFromUniqueVertices::check_unique_vertices] " + message);
}

TEST(UniqueVerticesChecks, EveryMeshVertexNeedsAUniqueVertex) {
    {
        Section section;
        // A section with no unique vertex at all fails on the first check, before any component is
        // examined.
        expect_check_error(section, "No unique vertices in input model");
    }
    // One unregistered vertex per component type, the others registered.
    const std::vector<
        std::pair<std::string, std::function<void(Section&, SectionBuilder&)>>>
        cases{{"corner",
               [](Section&, SectionBuilder& builder) {
                   // The corner's only vertex is created through the mesh builder and never
                   // registered, so it has no unique vertex.
                   builder.corner_mesh_builder(builder.add_corner())
                       ->create_point(SQUARE[0]);
               }},
              {"line",
               [](Section& section, SectionBuilder& builder) {
                   const auto id =
                       testing::add_line(section, builder, SQUARE, {0, 1});
                   // The extra point lies past the line's registered vertices, so its index falls
                   // outside the unique vertex table.
                   builder.line_mesh_builder(id)->create_point(SQUARE[2]);
               }},
              {"surface", [](Section& section, SectionBuilder& builder) {
                   const auto id = testing::add_surface(section, builder,
                                                        SQUARE, {{0, 1, 2}});
                   // Clears mesh vertex 1, leaving a NO_ID entry inside the table.
                   builder.unset_unique_vertex(
                       {section.surface(id).component_id(), 1});
               }}};
    for (const auto& [type, make] : cases) {
        SCOPED_TRACE(type);
        Section section;
        SectionBuilder builder{section};
        // Unique vertices exist in every case, so only the missing registration can be reported.
        testing::create_unique_vertices<Section>(builder, SQUARE);
        make(section, builder);
        expect_check_error(section, "Missing unique vertex for " + type);
    }
    Section section;
    SectionBuilder builder{section};
    testing::create_unique_vertices<Section>(builder, SQUARE);
    // Every vertex here is registered by the fixtures, so no exception is expected.
    testing::add_surface(section, builder, SQUARE, {{0, 1, 2}, {0, 2, 3}});
    testing::add_line(section, builder, SQUARE, {0, 1});
    testing::add_corner(section, builder, SQUARE, 0);
    EXPECT_NO_THROW(check_unique_vertices(section));
}

TEST(UniqueVerticesChecks, BlockRelations) {
    // Every BRep case starts with two surfaces on these points, (0, 1, 2) and (0, 2, 1).
    const std::vector<Point<3>> points{
        Point<3>({0., 0., 0.}), Point<3>({1., 0., 0.}), Point<3>({0., 1., 0.})};
    const std::vector<
        std::pair<std::string, std::function<void(BRep&, BRepBuilder&)>>>
        cases{{"A block must have at least one boundary surface.",
               [](BRep&, BRepBuilder& builder) { builder.add_block(); }},
              {"A surface cannot have several embedding blocks.",
               [](BRep& brep, BRepBuilder& builder) {
                   const auto& surface = brep.surface(brep.surfaces()[0].id());
                   const auto& wall = brep.surface(brep.surfaces()[1].id());
                   // Each of the two blocks is bounded by `wall`, which keeps the boundary check
                   // passing. Both blocks also embed `surface`, giving it two embedding blocks.
                   for (int k = 0; k < 2; ++k) {
                       const auto& block = brep.block(builder.add_block());
                       builder.add_surface_block_boundary_relationship(wall,
                                                                       block);
                       builder.add_surface_block_internal_relationship(surface,
                                                                       block);
                   }
               }},
              {"A surface cannot have more than two incident blocks.",
               [](BRep& brep, BRepBuilder& builder) {
                   const auto& surface = brep.surface(brep.surfaces()[0].id());
                   // Three blocks bounded by one surface give it three incidences, one above the
                   // allowed two.
                   for (int k = 0; k < 3; ++k) {
                       const auto& block = brep.block(builder.add_block());
                       builder.add_surface_block_boundary_relationship(surface,
                                                                       block);
                   }
               }}};
    for (const auto& [message, make] : cases) {
        SCOPED_TRACE(message);
        BRep brep;
        BRepBuilder builder{brep};
        testing::create_unique_vertices<BRep>(builder, points);
        testing::add_surface(brep, builder, points, {{0, 1, 2}});
        testing::add_surface(brep, builder, points, {{0, 2, 1}});
        make(brep, builder);
        testing::expect_invalid_input<QuarnConversionModelException>(
            [&brep] { check_block_relations(brep); },
            "[ModelBuilderFromUniqueVertices] " + message);
    }
}

TEST(UniqueVerticesChecks, SimplicialWhenEverySurfaceIsTriangulated) {
    Section section;
    SectionBuilder builder{section};
    testing::create_unique_vertices<Section>(builder, SQUARE);
    // With no surface to test, the model counts as simplicial.
    EXPECT_TRUE(is_model_simplicial(section)) << "no surface";
    // Selects the triangulated surface type by name, which is the type is_model_simplicial looks
    // for.
    const MeshImpl triangulated{"OpenQuarnTriangulatedSurface2D"};
    testing::add_surface(section, builder, SQUARE, {{0, 1, 2}}, &triangulated);
    EXPECT_TRUE(is_model_simplicial(section));
    // Triangles in a polygonal mesh are not enough.
    testing::add_surface(section, builder, SQUARE, {{0, 2, 3}});
    EXPECT_FALSE(is_model_simplicial(section));
}
} // namespace
} // namespace internal
} // namespace quarn
