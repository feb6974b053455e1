#include <quarn/mesh/solid_edges.h>

#include <gtest/gtest.h>

#include <quarn/basic/openquarn_exception.h>
#include <quarn/mesh/attribute_variable.h>
#include <quarn/mesh/tetrahedral_solid.h>
#include <quarn/mesh/tetrahedral_solid_builder.h>

namespace quarn {
namespace {
using Edge = std::array<index_t, 2>;

// Two tetrahedra glued on triangle 0-1-2, apexes 3 and 4. Their edges in
// walk order (facets (1, 2, 3), (0, 3, 2), (0, 1, 3), then the edges of
// each facet) are 1-2, 2-3, 3-1, 0-3, 2-0, 0-1 for the first, then 1-4,
// 4-2, 0-4 are new in the second, [0, 2, 1, 4].
class SolidEdgesTest : public ::testing::Test {
protected:
    SolidEdgesTest()
        : mesh(TetrahedralSolid<3>::create()),
          builder(TetrahedralSolidBuilder<3>::create(*mesh)) {
        builder->create_vertices(5);
        builder->create_tetrahedron({0, 1, 2, 3});
        builder->create_tetrahedron({0, 2, 1, 4});
        mesh->enable_edges();
    }

    std::vector<Edge> all_edges() const {
        std::vector<Edge> result;
        for (index_t edge = 0; edge < mesh->edges().nb_edges(); ++edge) {
            result.push_back(mesh->edges().edge_vertices(edge));
        }
        return result;
    }

    std::unique_ptr<TetrahedralSolid<3>> mesh;
    std::unique_ptr<TetrahedralSolidBuilder<3>> builder;
};

TEST_F(SolidEdgesTest, NumberedByFirstAppearance) {
    EXPECT_EQ(all_edges(), (std::vector<Edge>{{1, 2},
                                              {2, 3},
                                              {3, 1},
                                              {0, 3},
                                              {2, 0},
                                              {0, 1},
                                              {1, 4},
                                              {4, 2},
                                              {0, 4}}));
    const auto& edges = mesh->edges();
    EXPECT_EQ(edges.edge_from_vertices({1, 3}), 2u);
    EXPECT_EQ(edges.edge_from_vertices({3, 1}), 2u);
    EXPECT_FALSE(edges.edge_from_vertices({3, 4}).has_value());
    EXPECT_FALSE(edges.edge_from_vertices({3, 3}).has_value());
    EXPECT_THROW(edges.edge_from_vertices({0, 5}), OpenQuarnMeshException);
    EXPECT_THROW(edges.edge_vertices(9), OpenQuarnMeshException);
    // Rebuilding gives the same numbering.
    mesh->disable_edges();
    EXPECT_FALSE(mesh->are_edges_enabled());
    mesh->enable_edges();
    EXPECT_EQ(mesh->edges().edge_vertices(6), (Edge{1, 4}));
}

TEST_F(SolidEdgesTest, FollowCreationAndDeletion) {
    auto tag = mesh->edges()
                   .edge_attribute_manager()
                   .find_or_create_attribute<VariableAttribute, int>("tag", -1);
    for (index_t edge = 0; edge < 9; ++edge) {
        tag->set_value(edge, 100 + static_cast<int>(edge));
    }
    // Only 3-4 is new; it is appended with the default value.
    builder->create_tetrahedron({1, 2, 3, 4});
    ASSERT_EQ(mesh->edges().nb_edges(), 10u);
    EXPECT_EQ(mesh->edges().edge_vertices(9), (Edge{3, 4}));
    EXPECT_EQ(tag->value(9), -1);

    // Edge 0-3 was only in the first tetrahedron: it goes, the others
    // close up in order with their values.
    builder->delete_polyhedra({true, false, false});
    EXPECT_EQ(all_edges(), (std::vector<Edge>{{1, 2},
                                              {2, 3},
                                              {3, 1},
                                              {2, 0},
                                              {0, 1},
                                              {1, 4},
                                              {4, 2},
                                              {0, 4},
                                              {3, 4}}));
    EXPECT_EQ(tag->value(2), 102);
    EXPECT_EQ(tag->value(3), 104);
    EXPECT_EQ(tag->value(8), -1);
    EXPECT_EQ(mesh->edges().edge_from_vertices({4, 0}), 7u);
}

TEST_F(SolidEdgesTest, FollowVertexMovesAndVertexDeletion) {
    // Moving apex 4 of the second tetrahedron to a new vertex 5 drops
    // 1-4, 4-2, 0-4 and appends 1-5, 5-2, 0-5 in walk order.
    const auto vertex = builder->create_vertex();
    builder->set_polyhedron_vertex({1, 3}, vertex);
    EXPECT_EQ(mesh->edges().nb_edges(), 9u);
    EXPECT_EQ(mesh->edges().edge_vertices(6), (Edge{1, 5}));
    EXPECT_EQ(mesh->edges().edge_vertices(8), (Edge{0, 5}));
    EXPECT_FALSE(mesh->edges().edge_from_vertices({0, 4}).has_value());

    // Vertex 4 is now unused: deleting it renumbers 5 to 4.
    builder->delete_isolated_vertices();
    EXPECT_EQ(mesh->edges().edge_vertices(7), (Edge{4, 2}));
    EXPECT_EQ(mesh->edges().edge_from_vertices({4, 0}), 8u);
    EXPECT_THROW(mesh->edges().edge_from_vertices({0, 5}),
                 OpenQuarnMeshException);
    // New vertices are known to the list.
    const auto added = builder->create_vertex();
    EXPECT_FALSE(mesh->edges().edge_from_vertices({0, added}).has_value());
}
} // namespace
} // namespace quarn
