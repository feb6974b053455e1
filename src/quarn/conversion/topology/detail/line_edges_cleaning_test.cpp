/*
 * Checks clean_line_edges on Section lines built by hand. Mesh vertices are welded onto shared
 * unique vertices, so edges become loops or repeats only by unique vertex. The tests then read the
 * cleaned mesh, the edge and vertex mappings, the removed-line list and the warnings, and compare
 * the model snapshot taken before cleaning with the result through expect_step_mapping_contract.
 */
#include <quarn/conversion/topology/detail/line_edges_cleaning.h>

#include <gtest/gtest.h>

#include <quarn/basic/log_capture.h>
#include <quarn/conversion/common/detail/initial_components.h>
#include <quarn/conversion/testing/mapping_contract.h>
#include <quarn/mesh/edged_curve_builder.h>
#include <quarn/model/section_builder.h>
#include <quarn/model/testing/model_fixtures.h>

namespace quarn {
namespace internal {
namespace {
using ElementOutputs = GenericMapping<MeshElement>::OutputList;
using VertexOutputs = GenericMapping<MeshVertex>::OutputList;

// A line whose mesh vertex k is registered on unique_vertices[k], with the
// given edges over mesh vertices.
uuid add_raw_line(Section& section, SectionBuilder& builder,
                  const std::vector<Point<2>>& points,
                  const std::vector<index_t>& unique_vertices,
                  const std::vector<std::array<index_t, 2>>& edges) {
    // Mesh vertex k is created at the point of its unique vertex, so welded mesh vertices also
    // share a position; edges are given in mesh indices, not unique ones.
    const auto id = builder.add_line();
    auto mesh = builder.line_mesh_builder(id);
    const auto component = section.line(id).component_id();
    for (index_t k = 0; k < unique_vertices.size(); ++k) {
        mesh->create_point(points[unique_vertices[k]]);
        builder.set_unique_vertex({component, k}, unique_vertices[k]);
    }
    for (const auto& [a, b] : edges) {
        mesh->create_edge(a, b);
    }
    return id;
}

TEST(LineEdgesCleaning, LoopsAndRepeatedPairsGo) {
    const std::vector<Point<2>> points{Point<2>({0., 0.}), Point<2>({1., 0.}),
                                       Point<2>({2., 0.})};
    Section section;
    SectionBuilder builder{section};
    // One unique vertex per point, index i for points[i], which add_raw_line registers mesh
    // vertices on.
    testing::create_unique_vertices<Section>(builder, points);
    // Mesh vertices 2 and 3 are welded onto unique vertices 1 and 0: edge
    // (1, 1) is a loop by index, (1, 2) one by unique vertex, (3, 2)
    // repeats edge 0, then a real edge (1, 4).
    const auto line = add_raw_line(section, builder, points, {0, 1, 1, 0, 2},
                                   {{0, 1}, {1, 1}, {1, 2}, {3, 2}, {1, 4}});
    const auto snapshot = testing::snapshot_model(section);
    SectionMappings mappings;
    clean_line_edges(section, builder, mappings,
                     InitialComponents::of(section));

    const auto& mesh = section.line(line).mesh();
    // Edges 1 and 2 are loops by unique vertex, and edge 3 joins unique vertices 0 and 1 like edge
    // 0, so only edges 0 and 4 stay; vertices 2 and 3 lose every edge, leaving vertices 0, 1 and
    // 4.
    ASSERT_EQ(mesh.nb_edges(), 2u);
    ASSERT_EQ(mesh.nb_vertices(), 3u);
    // Old edge (1, 4) is now edge 1, with vertex 4 renumbered to 2.
    EXPECT_EQ(mesh.edge_vertices(1), (std::array<index_t, 2>{1, 2}));
    const auto& edges = mappings.mesh_elements.lines;
    EXPECT_EQ(edges.in2out({line, 3}), (ElementOutputs{{line, 0}}))
        << "a repeated edge maps to the edge it repeats";
    EXPECT_EQ(edges.in2out({line, 4}), (ElementOutputs{{line, 1}}));
    EXPECT_TRUE(edges.is_deleted({line, 1})) << "loops vanish, said so";
    const auto& vertices = mappings.mesh_vertices.lines;
    // Orphaned vertex 2 sits on unique vertex 1, so it maps to kept vertex 1; vertex 3 sits on
    // unique vertex 0, so it maps to vertex 0.
    EXPECT_EQ(vertices.in2out({line, 2}), (VertexOutputs{{line, 1}}));
    EXPECT_EQ(vertices.in2out({line, 3}), (VertexOutputs{{line, 0}}));
    EXPECT_EQ(vertices.in2out({line, 4}), (VertexOutputs{{line, 2}}));
    EXPECT_EQ(section.unique_vertex({section.line(line).component_id(), 2}),
              2u);
    testing::expect_step_mapping_contract(snapshot, section, mappings);
}

TEST(LineEdgesCleaning, LineWithoutProperEdgeIsRemovedAndListed) {
    const std::vector<Point<2>> points{Point<2>({0., 0.}), Point<2>({1., 0.})};
    Section section;
    SectionBuilder builder{section};
    testing::create_unique_vertices<Section>(builder, points);
    // Both mesh vertices sit on unique vertex 0, so the only edge is degenerate and the line is
    // left without edge.
    const auto welded =
        add_raw_line(section, builder, points, {0, 0}, {{0, 1}});
    const auto bare = add_raw_line(section, builder, points, {0, 1}, {});
    const auto kept = testing::add_line(section, builder, points, {0, 1});
    const auto snapshot = testing::snapshot_model(section);
    SectionMappings mappings;
    // Created before the call so that the warnings it logs are captured.
    LogCapture capture;
    clean_line_edges(section, builder, mappings,
                     InitialComponents::of(section));

    EXPECT_EQ(section.nb_lines(), 1u);
    EXPECT_TRUE(section.has_line(kept));
    // Removed lines are listed in the order they were met: welded, then bare.
    EXPECT_EQ(mappings.removed_components.at(ComponentType{"Line"}),
              (std::vector<uuid>{welded, bare}));
    // One warning per removed line.
    EXPECT_EQ(capture.messages(Logger::Level::warn).size(), 2u);
    testing::expect_step_mapping_contract(snapshot, section, mappings);
}
} // namespace
} // namespace internal
} // namespace quarn
