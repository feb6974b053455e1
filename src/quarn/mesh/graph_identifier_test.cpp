#include <quarn/mesh/graph_identifier.h>

#include <gtest/gtest.h>

#include <quarn/mesh/graph.h>
#include <quarn/mesh/graph_builder.h>

namespace quarn {
namespace {
using Parts = std::vector<std::vector<index_t>>;

TEST(GraphIdentifier, PartsBySmallestVertexWithIsolatedVertices) {
    auto graph = Graph::create();
    auto builder = GraphBuilder::create(*graph);
    builder->create_vertices(8);
    // Edges listed against vertex order, so that creation order cannot
    // give the expected order by chance.
    builder->create_edge(6, 4);
    builder->create_edge(5, 1);
    builder->create_edge(3, 5);
    builder->create_edge(7, 7);
    // An edge with an unset end joins nothing.
    const auto loose = builder->create_edge();
    builder->set_edge_vertex({loose, 0}, 2);

    detail::GraphIdentifier identifier{*graph};
    EXPECT_TRUE(identifier.identified_connected_vertices().empty());
    EXPECT_EQ(identifier.identify_vertices(), 5u);
    // 0 and 2 have no full edge: each is a part of its own; the loop on 7
    // joins it to itself only.
    EXPECT_EQ(identifier.identified_connected_vertices(),
              (Parts{{0}, {1, 3, 5}, {2}, {4, 6}, {7}}));

    // Joining two parts merges them at the place of the smaller one.
    builder->create_edge(7, 0);
    builder->create_edge(2, 4);
    EXPECT_EQ(identifier.identify_vertices(), 3u);
    EXPECT_EQ(identifier.identified_connected_vertices(),
              (Parts{{0, 7}, {1, 3, 5}, {2, 4, 6}}));
}

TEST(GraphIdentifier, EmptyGraphHasNoPart) {
    const auto graph = Graph::create();
    detail::GraphIdentifier identifier{*graph};
    EXPECT_EQ(identifier.identify_vertices(), 0u);
    EXPECT_TRUE(identifier.identified_connected_vertices().empty());
}
} // namespace
} // namespace quarn
