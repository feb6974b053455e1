/*
 * Tests repair_surfaces on hand-built two-dimensional Sections. The first test welds mesh vertices
 * onto shared unique vertices to produce repeated, degenerate and duplicated polygons. It then
 * checks the surviving unique vertex cycles, the polygon and vertex mappings, and the step mapping
 * contract against a snapshot taken before the repair. The second test builds a twisted band and
 * checks that the unorientable warning is logged with the surface name and id, and that the
 * polygons are kept.
 */
#include <quarn/conversion/topology/detail/surfaces_repair.h>

#include <gtest/gtest.h>

#include <quarn/basic/detail/vertex_cycle.h>
#include <quarn/basic/log_capture.h>
#include <quarn/conversion/common/detail/initial_components.h>
#include <quarn/conversion/testing/mapping_contract.h>
#include <quarn/model/section_builder.h>
#include <quarn/model/testing/model_fixtures.h>

namespace quarn {
namespace internal {
namespace {
using ElementOutputs = GenericMapping<MeshElement>::OutputList;
using VertexOutputs = GenericMapping<MeshVertex>::OutputList;

// A surface whose mesh vertex k is registered on unique_vertices[k], with
// the given polygons over mesh vertices.
uuid add_raw_surface(Section& section, SectionBuilder& builder,
                     const std::vector<Point<2>>& points,
                     const std::vector<index_t>& unique_vertices,
                     const std::vector<std::vector<index_t>>& polygons) {
    // Points are indexed by unique vertex, so mesh vertices on the same unique vertex share one
    // position.
    const auto id = builder.add_surface();
    auto mesh = builder.surface_mesh_builder(id);
    const auto component = section.surface(id).component_id();
    for (index_t k = 0; k < unique_vertices.size(); ++k) {
        mesh->create_point(points[unique_vertices[k]]);
        // Registers mesh vertex k by hand, which lets several mesh vertices land on one unique
        // vertex.
        builder.set_unique_vertex({component, k}, unique_vertices[k]);
    }
    for (const auto& polygon : polygons) {
        mesh->create_polygon(polygon);
    }
    // Adjacencies are computed from the raw mesh, as a model entering repair would have them.
    mesh->compute_polygon_adjacencies();
    return id;
}

std::vector<index_t> unique_cycle(const Section& section, const uuid& surface,
                                  index_t polygon) {
    const auto& mesh = section.surface(surface).mesh();
    std::vector<index_t> cycle;
    for (const auto vertex : mesh.polygon_vertices(polygon)) {
        cycle.push_back(section.unique_vertex(
            {section.surface(surface).component_id(), vertex}));
    }
    // Normalised so the test ignores where a cycle starts and which way it runs; mesh polygon (1,
    // 5, 6) reads as unique cycle (1, 5, 2) and is expected as (1, 2, 5).
    return detail::VertexCycle<std::vector<index_t>>{cycle}.vertices();
}

TEST(SurfacesRepair, DegenerateAndDuplicatedPolygonsByUniqueVertex) {
    // Two unit squares side by side, each in two triangles.
    const std::vector<Point<2>> points{Point<2>({0., 0.}), Point<2>({1., 0.}),
                                       Point<2>({1., 1.}), Point<2>({0., 1.}),
                                       Point<2>({2., 0.}), Point<2>({2., 1.})};
    Section section;
    SectionBuilder builder{section};
    testing::create_unique_vertices<Section>(builder, points);
    // Mesh vertices 6 and 7 are welded onto unique vertices 2 and 1.
    const auto surface = add_raw_surface(
        section, builder, points, {0, 1, 2, 3, 4, 5, 2, 1},
        {{0, 1, 2},
         {0, 2, 2, 3}, // repeats a mesh vertex: becomes (0, 2, 3)
         {1, 4, 5, 7}, // 7 is 1 again: becomes (1, 4, 5)
         {1, 1, 5},    // two distinct vertices: deleted
         {1, 5, 6},
         {5, 7, 6}}); // polygon 4 reversed: a duplicate
    const auto snapshot = testing::snapshot_model(section);
    SectionMappings mappings;
    repair_surfaces(section, builder, mappings, InitialComponents::of(section));

    const auto& mesh = section.surface(surface).mesh();
    // Trace: (0, 2, 2, 3) and (1, 4, 5, 7) become new polygons 6 and 7, and polygons 1, 2 and 3
    // are deleted, leaving 0, 4, 5, 6 and 7 as 0 to 4. Polygon 2, formerly 5, duplicates polygon 1
    // and is deleted, leaving four polygons.
    ASSERT_EQ(mesh.nb_polygons(), 4u);
    const std::vector<std::vector<index_t>> expected{
        {0, 1, 2}, {1, 2, 5}, {0, 2, 3}, {1, 4, 5}};
    for (index_t polygon = 0; polygon < 4; ++polygon) {
        EXPECT_EQ(unique_cycle(section, surface, polygon), expected[polygon])
            << polygon;
    }
    const auto& polygons = mappings.mesh_elements.surfaces;
    // An untouched polygon keeps no mapping entry.
    EXPECT_FALSE(polygons.has_mapping_input({surface, 0}));
    // Original polygon 1 went to 6, then 3, then 2 through the two deletion renumberings.
    EXPECT_EQ(polygons.in2out({surface, 1}), (ElementOutputs{{surface, 2}}));
    EXPECT_EQ(polygons.in2out({surface, 2}), (ElementOutputs{{surface, 3}}));
    EXPECT_TRUE(polygons.is_deleted({surface, 3})) << "degenerate";
    // Polygon 4 only moved, to 1, when polygons 1 to 3 were deleted.
    EXPECT_EQ(polygons.in2out({surface, 4}), (ElementOutputs{{surface, 1}}));
    EXPECT_EQ(polygons.in2out({surface, 5}), (ElementOutputs{{surface, 1}}))
        << "a deleted duplicate maps to the polygon kept";

    // Vertex 7 lost its polygons and went onto vertex 1; vertex 1 then
    // joins two fans (polygon 0 alone, polygons 1 and 3) and the second
    // fan got a copy of it, numbered 7 again.
    ASSERT_EQ(mesh.nb_vertices(), 8u);
    const auto& vertices = mappings.mesh_vertices.surfaces;
    const VertexOutputs both{{surface, 1}, {surface, 7}};
    EXPECT_EQ(vertices.in2out({surface, 1}), both);
    EXPECT_EQ(vertices.in2out({surface, 7}), both);
    // The copy stays registered on the unique vertex of its original.
    EXPECT_EQ(
        section.unique_vertex({section.surface(surface).component_id(), 7}),
        1u);
    // Compares against the snapshot taken before the repair, so every step's records must account
    // for every change made.
    testing::expect_step_mapping_contract(snapshot, section, mappings);
}

TEST(SurfacesRepair, UnorientableSurfaceIsReportedAndKept) {
    // A band of three quads closed with a half twist.
    const std::vector<Point<2>> points{Point<2>({0., 1.}), Point<2>({1., 1.}),
                                       Point<2>({2., 1.}), Point<2>({0., 0.}),
                                       Point<2>({1., 0.}), Point<2>({2., 0.})};
    Section section;
    SectionBuilder builder{section};
    testing::create_unique_vertices<Section>(builder, points);
    // Polygon 2 runs (2, 3, 0, 5), joining the top of one end to the bottom of the other; this
    // twist means no orientation fits all three quads.
    const auto surface = testing::add_surface(
        section, builder, points, {{0, 1, 4, 3}, {1, 2, 5, 4}, {2, 3, 0, 5}});
    // The name is set so that the warning shows it ahead of the id.
    builder.set_surface_name(surface, "band");
    SectionMappings mappings;
    LogCapture capture;
    repair_surfaces(section, builder, mappings, InitialComponents::of(section));

    EXPECT_EQ(capture.messages(Logger::Level::warn),
              (std::vector<std::string>{
                  "[ModelBuilderFromUniqueVertices::repair_surfaces] "
                  "Unorientable surface detected (band " +
                  surface.string() + ")."}));
    // An unorientable surface is only reported; none of its polygons is deleted.
    EXPECT_EQ(section.surface(surface).mesh().nb_polygons(), 3u);
}
} // namespace
} // namespace internal
} // namespace quarn
