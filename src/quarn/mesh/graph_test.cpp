/*
 * Tests Graph and GraphBuilder on a fixture of four vertices with the triangle 0→1, 1→2, 2→0 and
 * vertex 3 isolated: attachment order of ends, neighbour and edge lookup, moving an end, edge
 * deletion with attribute compaction, isolated vertex deletion, unset ends and out-of-range
 * indices.
 */
#include <quarn/mesh/graph.h>

#include <gtest/gtest.h>

#include <quarn/basic/openquarn_exception.h>

#include <quarn/mesh/attribute_variable.h>
#include <quarn/mesh/graph_builder.h>

namespace quarn {
namespace {
using Ends = std::vector<EdgeVertex>;

// Copies the ends into a std::vector so they compare with Ends literals and outlive later edits of
// the graph.
Ends ends(const Graph& graph, index_t vertex) {
    const auto& around = graph.edges_around_vertex(vertex);
    return {around.begin(), around.end()};
}

class GraphTest : public ::testing::Test {
protected:
    GraphTest()
        : graph(Graph::create()), builder(GraphBuilder::create(*graph)) {
        builder->create_vertices(4);
        builder->create_edge(0, 1); // 0
        builder->create_edge(1, 2); // 1
        builder->create_edge(2, 0); // 2
    }

    std::unique_ptr<Graph> graph;
    std::unique_ptr<GraphBuilder> builder;
};

TEST_F(GraphTest, EdgesAroundVertexFollowAttachmentOrder) {
    // Vertex 0 gets end 0 of edge 0, then end 1 of edge 2.
    EXPECT_EQ(ends(*graph, 0), (Ends{{0, 0}, {2, 1}}));
    EXPECT_EQ(ends(*graph, 1), (Ends{{0, 1}, {1, 0}}));
    EXPECT_EQ(graph->vertices_around_vertex(0), (std::vector<index_t>{1, 2}));
    EXPECT_EQ(graph->edge_from_vertices(0, 2), 2u) << "either direction";
    EXPECT_EQ(graph->edge_from_vertices(2, 0), 2u);
    EXPECT_FALSE(graph->edge_from_vertices(0, 3).has_value());
    EXPECT_TRUE(graph->is_vertex_isolated(3));

    // Moving an end: it leaves 1's list and joins the back of 3's.
    builder->set_edge_vertex({1, 0}, 3);
    EXPECT_EQ(ends(*graph, 1), (Ends{{0, 1}}));
    EXPECT_EQ(ends(*graph, 3), (Ends{{1, 0}}));
    EXPECT_EQ(graph->edge_vertices(1), (std::array<index_t, 2>{3, 2}));
}

TEST_F(GraphTest, DeleteEdgesCompactsAndKeepsVertices) {
    auto weight = graph->edge_attribute_manager()
                      .find_or_create_attribute<VariableAttribute, int>("w", 0);
    // Edge 2 becomes edge 1 after the deletion, and its value 7 must follow it.
    weight->set_value(2, 7);
    const auto old2new = builder->delete_edges({false, true, false});
    EXPECT_EQ(old2new, (std::vector<index_t>{0, NO_ID, 1}));
    ASSERT_EQ(graph->nb_edges(), 2u);
    EXPECT_EQ(graph->edge_vertices(1), (std::array<index_t, 2>{2, 0}));
    EXPECT_EQ(weight->value(1), 7);
    EXPECT_EQ(graph->nb_vertices(), 4u);
    EXPECT_EQ(ends(*graph, 2), (Ends{{1, 0}}));
    EXPECT_EQ(ends(*graph, 0), (Ends{{0, 0}, {1, 1}}));
}

TEST_F(GraphTest, DeleteIsolatedVerticesRenumbersEdges) {
    // Leaves 1→2 and 2→0 as edges 0 and 1; the edge 4→3 made next is deleted again, so vertices 0
    // to 2 keep their numbers and their edges read the same.
    builder->delete_edges({true, false, false});  // 0 now only on edge 2->0
    const auto vertex = builder->create_vertex(); // 4, isolated
    builder->create_edge(vertex, 3);
    builder->delete_edges({false, false, true}); // 3 and 4 isolated again
    const auto old2new = builder->delete_isolated_vertices();
    EXPECT_EQ(old2new, (std::vector<index_t>{0, 1, 2, NO_ID, NO_ID}));
    EXPECT_EQ(graph->nb_vertices(), 3u);
    EXPECT_EQ(graph->edge_vertices(0), (std::array<index_t, 2>{1, 2}));
    EXPECT_EQ(graph->edge_vertices(1), (std::array<index_t, 2>{2, 0}));
}

TEST_F(GraphTest, UnsetEndsAndBadIndices) {
    const auto edge = builder->create_edge();
    EXPECT_EQ(graph->edge_vertex({edge, 0}), NO_ID);
    builder->set_edge_vertex({edge, 1}, 3);
    EXPECT_EQ(ends(*graph, 3), (Ends{{edge, 1}}));
    // Vertex 9 is beyond the four vertices; the check happens before any edge is added.
    EXPECT_THROW(builder->create_edge(0, 9), OpenQuarnMeshException);
    EXPECT_THROW(builder->set_edge_vertex({9, 0}, 0), OpenQuarnMeshException);
    EXPECT_THROW(graph->edge_vertex({0, 2}), OpenQuarnMeshException);
    EXPECT_THROW(graph->edges_around_vertex(4), OpenQuarnMeshException);
    // One flag against the four edges present after the create_edge above.
    EXPECT_THROW(builder->delete_edges({true}), OpenQuarnMeshException);
}
} // namespace
} // namespace quarn
