#include <quarn/mesh/surface_edges.h>

#include <gtest/gtest.h>

#include <quarn/basic/openquarn_exception.h>

#include <quarn/mesh/attribute_variable.h>
#include <quarn/mesh/surface_mesh.h>
#include <quarn/mesh/surface_mesh_builder.h>

namespace quarn {
namespace {
using Pair = std::array<index_t, 2>;
using Pairs = std::vector<Pair>;

// Returns every edge of the list, by index.
Pairs all_edges(const SurfaceEdges& edges) {
    Pairs pairs;
    for (index_t edge = 0; edge < edges.nb_edges(); ++edge) {
        pairs.push_back(edges.edge_vertices(edge));
    }
    return pairs;
}

// Edge numbering does not depend on the dimension: surfaces of space.
class SurfaceEdgesTest : public ::testing::Test {
protected:
    SurfaceEdgesTest()
        : mesh(SurfaceMesh<3>::create()),
          builder(SurfaceMeshBuilder<3>::create(*mesh)) {
        builder->create_vertices(7);
    }

    // A square (0, 1, 2, 3), then triangles (1, 4, 2) and (2, 5, 4).
    void add_polygons() {
        builder->create_polygon({0, 1, 2, 3});
        builder->create_polygon({1, 4, 2});
        builder->create_polygon({2, 5, 4});
    }

    const SurfaceEdges& edges() const { return mesh->edges(); }

    std::unique_ptr<SurfaceMesh<3>> mesh;
    std::unique_ptr<SurfaceMeshBuilder<3>> builder;
};

// First appearance walking polygons then local edges, in the orientation
// of that first polygon edge: the square gives 0 to 3, triangle 1 brings
// 1-4 and 4-2 (2-1 is edge 1), triangle 2 brings 2-5 and 5-4.
const Pairs FIRST_APPEARANCE{{0, 1}, {1, 2}, {2, 3}, {3, 0},
                             {1, 4}, {4, 2}, {2, 5}, {5, 4}};

TEST_F(SurfaceEdgesTest, NumberedByFirstAppearance) {
    add_polygons();
    mesh->enable_edges();
    EXPECT_EQ(all_edges(edges()), FIRST_APPEARANCE);
    for (const auto& pair : {Pair{2, 4}, Pair{4, 2}}) {
        EXPECT_EQ(edges().edge_from_vertices(pair), 5u);
    }
    EXPECT_EQ(edges().edge_from_vertices({2, 1}), 1u);
    EXPECT_FALSE(edges().edge_from_vertices({0, 2}).has_value());

    // Enabled first, then filled: the same numbering.
    auto other = SurfaceMesh<3>::create();
    other->enable_edges();
    auto other_builder = SurfaceMeshBuilder<3>::create(*other);
    other_builder->create_vertices(7);
    other_builder->create_polygon({0, 1, 2, 3});
    other_builder->create_polygon({1, 4, 2});
    other_builder->create_polygon({2, 5, 4});
    EXPECT_EQ(all_edges(other->edges()), FIRST_APPEARANCE);

    // A third polygon on 1-2 (non-manifold) reuses it; a repeated vertex
    // gives an edge from 6 to itself.
    builder->create_polygon({2, 1, 6, 6});
    auto expected = FIRST_APPEARANCE;
    expected.insert(expected.end(), {{1, 6}, {6, 6}, {6, 2}});
    EXPECT_EQ(all_edges(edges()), expected);
    EXPECT_EQ(edges().edge_from_vertices({6, 6}), 9u);
}

TEST_F(SurfaceEdgesTest, PolygonDeletionCompactsEdgesAndAttributes) {
    add_polygons();
    mesh->enable_edges();
    auto weight = edges()
                      .edge_attribute_manager()
                      .find_or_create_attribute<VariableAttribute, int>("w", 0);
    for (index_t edge = 0; edge < 8; ++edge) {
        weight->set_value(edge, 10 * static_cast<int>(edge));
    }
    // Only triangle 1 uses 1-4; 4-2 and 2-1 stay with their other polygon.
    builder->delete_polygons({false, true, false});
    EXPECT_EQ(all_edges(edges()),
              (Pairs{{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 2}, {2, 5}, {5, 4}}));
    std::vector<int> weights;
    for (index_t edge = 0; edge < edges().nb_edges(); ++edge) {
        weights.push_back(weight->value(edge));
    }
    EXPECT_EQ(weights, (std::vector<int>{0, 10, 20, 30, 50, 60, 70}));
    EXPECT_FALSE(edges().edge_from_vertices({1, 4}).has_value());

    // A new polygon appends what it brings; new edges take the default.
    builder->create_polygon({1, 4, 2});
    EXPECT_EQ(edges().nb_edges(), 8u);
    EXPECT_EQ(edges().edge_vertices(7), (Pair{1, 4}));
    EXPECT_EQ(weight->value(7), 0);
    EXPECT_EQ(edges().edge_from_vertices({2, 4}), 4u);

    builder->delete_polygons({true, true, true});
    EXPECT_EQ(edges().nb_edges(), 0u);
    EXPECT_EQ(edges().edge_attribute_manager().nb_elements(), 0u);
}

TEST_F(SurfaceEdgesTest, VertexChangesKeepIndicesUntilCleaned) {
    add_polygons();
    mesh->enable_edges();
    // Triangle 2 becomes (2, 6, 4): 2-5 and 5-4 lose their last polygon
    // edge but keep their index; 2-6 and 6-4 are appended in local order.
    builder->set_polygon_vertex({2, 1}, 6);
    ASSERT_EQ(edges().nb_edges(), 10u);
    EXPECT_EQ(edges().edge_vertices(8), (Pair{2, 6}));
    EXPECT_EQ(edges().edge_vertices(9), (Pair{6, 4}));
    EXPECT_TRUE(edges().is_edge_isolated(6));
    EXPECT_TRUE(edges().is_edge_isolated(7));
    EXPECT_FALSE(edges().is_edge_isolated(5));
    EXPECT_EQ(edges().edge_from_vertices({5, 2}), 6u);

    // Back and forth: unused edges are used again, never duplicated.
    builder->set_polygon_vertex({2, 1}, 5);
    EXPECT_EQ(edges().nb_edges(), 10u);
    EXPECT_FALSE(edges().is_edge_isolated(6));
    EXPECT_TRUE(edges().is_edge_isolated(8));
    builder->set_polygon_vertex({2, 1}, 6);
    EXPECT_TRUE(edges().is_edge_isolated(7));
    EXPECT_FALSE(edges().is_edge_isolated(9));

    // Vertex 5 is now isolated: deleting it cleans the unused edges and
    // renumbers the vertices of the others (6 becomes 5).
    const auto old2new = builder->delete_isolated_vertices();
    EXPECT_EQ(old2new[5], NO_ID);
    EXPECT_EQ(
        all_edges(edges()),
        (Pairs{
            {0, 1}, {1, 2}, {2, 3}, {3, 0}, {1, 4}, {4, 2}, {2, 5}, {5, 4}}));
    EXPECT_EQ(mesh->polygon_vertices(2), (PolygonVertices{2, 5, 4}));
}

TEST_F(SurfaceEdgesTest, EnableAndDisable) {
    add_polygons();
    EXPECT_FALSE(mesh->are_edges_enabled());
    mesh->enable_edges();
    edges()
        .edge_attribute_manager()
        .find_or_create_attribute<VariableAttribute, int>("w", 0);
    mesh->enable_edges(); // keeps the list as it is
    EXPECT_TRUE(edges().edge_attribute_manager().attribute_exists("w"));
    mesh->disable_edges();
    EXPECT_FALSE(mesh->are_edges_enabled());
    EXPECT_THROW(mesh->edges(), OpenQuarnMeshException);

    // Changes while disabled are not followed; enabling numbers afresh.
    builder->delete_polygons({true, false, false});
    mesh->enable_edges();
    EXPECT_EQ(all_edges(edges()),
              (Pairs{{1, 4}, {4, 2}, {2, 1}, {2, 5}, {5, 4}}));
    EXPECT_FALSE(edges().edge_attribute_manager().attribute_exists("w"));
}
} // namespace
} // namespace quarn
