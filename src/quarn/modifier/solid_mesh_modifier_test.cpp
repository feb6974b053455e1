/*
 * Tests the solid split modifier on two tetrahedra sharing a triangle and on one hexahedron. Each
 * test splits, checks the reported pairs and the new cells, and compares facet adjacency with a
 * full recomputation. For the tetrahedra it also checks the renumbering tables of clean(). Splits
 * are made either by list index, which needs the edge and facet lists enabled, or by vertex pair
 * with a vertex the caller created.
 */
#include <quarn/modifier/tetrahedral_solid_modifier.h>

#include <algorithm>

#include <gtest/gtest.h>

#include <quarn/basic/concat.h>
#include <quarn/basic/openquarn_exception.h>
#include <quarn/geometry/mensuration.h>
#include <quarn/mesh/polyhedral_solid.h>
#include <quarn/mesh/polyhedral_solid_builder.h>
#include <quarn/mesh/solid_edges.h>
#include <quarn/mesh/solid_facets.h>

namespace quarn {
namespace {
using Pairs = std::vector<std::pair<index_t, index_t>>;

// Checks the adjacency of the active polyhedra against a recomputation
// from scratch on a copy holding only them.
void expect_consistent_adjacency(const SolidMesh<3>& mesh,
                                 const SolidMeshModifier<3>& modifier) {
    // Works on a clone, so deleting the inactive polyhedra and recomputing adjacency leave the
    // mesh under test untouched.
    auto copy = mesh.clone();
    auto builder = SolidMeshBuilder<3>::create(*copy);
    std::vector<bool> inactive(mesh.nb_polyhedra());
    std::vector<index_t> kept;
    for (index_t p = 0; p < mesh.nb_polyhedra(); ++p) {
        inactive[p] = !modifier.is_polyhedron_active(p);
        if (!inactive[p]) {
            kept.push_back(p);
        }
    }
    builder->delete_polyhedra(inactive);
    builder->compute_polyhedron_adjacencies();
    // Polyhedron i of the copy is taken to be kept[i], so the check relies on deletion keeping the
    // survivors in their first order; local facets are matched by the same number f.
    for (index_t i = 0; i < kept.size(); ++i) {
        for (local_index_t f = 0; f < copy->nb_polyhedron_facets(i); ++f) {
            const auto expected = copy->polyhedron_adjacent({i, f});
            const auto actual = mesh.polyhedron_adjacent({kept[i], f});
            SCOPED_TRACE(concat("polyhedron ", kept[i], " facet ", int{f}));
            ASSERT_EQ(expected.has_value(), actual.has_value());
            if (expected) {
                // The copy's neighbour index is mapped back through kept before comparing it with
                // the modifier's result.
                EXPECT_EQ(kept[*expected], *actual);
            }
        }
    }
}

// Tetrahedra (1, 2, 3, 0) above and (2, 1, 3, 4) below the triangle
// (1, 2, 3) of the plane z = 0.
class TetrahedralSolidModifierTest : public ::testing::Test {
protected:
    // Members are initialized in declaration order, so mesh exists before the builder and the
    // modifier take references to it.
    TetrahedralSolidModifierTest()
        : mesh(TetrahedralSolid<3>::create()),
          builder(TetrahedralSolidBuilder<3>::create(*mesh)),
          modifier(*mesh, *builder) {
        for (const auto& point :
             {Point<3>({0., 0., 1.}), Point<3>({0., 0., 0.}),
              Point<3>({1., 0., 0.}), Point<3>({0., 1., 0.}),
              Point<3>({0., 0., -1.})}) {
            builder->create_point(point);
        }
        builder->create_tetrahedron({1, 2, 3, 0});
        builder->create_tetrahedron({2, 1, 3, 4});
        builder->compute_polyhedron_adjacencies();
        // Both lists are enabled once the tetrahedra exist; split_edge and split_facet by index
        // need them, and the tests look pieces up in them.
        mesh->enable_edges();
        mesh->enable_facets();
    }

    index_t facet(std::vector<index_t> vertices) const {
        return mesh->facets().facet_from_vertices(vertices).value();
    }

    std::unique_ptr<TetrahedralSolid<3>> mesh;
    std::unique_ptr<TetrahedralSolidBuilder<3>> builder;
    TetrahedralSolidModifier<3> modifier;
};

TEST_F(TetrahedralSolidModifierTest, FacetSplitMakesThreeTetrahedraEach) {
    const auto shared = facet({1, 2, 3});
    // Vertices 0-4 exist, so the split's vertex is 5. Tetrahedron 0 yields 2-4 and tetrahedron 1
    // yields 5-7, one for each facet vertex replaced.
    const auto info = modifier.split_facet(shared, Point<3>({0.25, 0.25, 0.}));
    EXPECT_EQ(info.new_vertex, 5u);
    EXPECT_EQ(info.polyhedra,
              (Pairs{{0, 2}, {0, 3}, {0, 4}, {1, 5}, {1, 6}, {1, 7}}));
    ASSERT_EQ(info.facets.size(), 3u);
    for (const auto& [piece, old] : info.facets) {
        EXPECT_EQ(old, shared);
        const auto& vertices = mesh->facets().facet_vertices(piece);
        EXPECT_NE(std::find(vertices.begin(), vertices.end(), 5u),
                  vertices.end());
    }
    EXPECT_TRUE(info.edges.empty()) << "no old edge is cut";
    expect_consistent_adjacency(*mesh, modifier);
    // Vertex 5 lies inside the shared triangle, so each of the six pieces has positive volume only
    // if the split kept the orientation.
    for (index_t p = 2; p < 8; ++p) {
        EXPECT_GT(tetrahedron_signed_volume(mesh->tetrahedron(p)), 0.)
            << "orientation kept";
    }

    // The two replaced tetrahedra are deleted and 2..7 become 0..5. The shared facet is on no
    // polyhedron any more, while the 9 old edges (6 per tetrahedron, 3 shared) all survive.
    const auto tables = modifier.clean();
    EXPECT_EQ(tables.polyhedra,
              (std::vector<index_t>{NO_ID, NO_ID, 0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(tables.facets[shared], NO_ID);
    EXPECT_EQ(mesh->nb_polyhedra(), 6u);
    for (index_t edge = 0; edge < 9; ++edge) {
        EXPECT_NE(tables.edges[edge], NO_ID) << "every old edge is still used";
    }
}

TEST_F(TetrahedralSolidModifierTest, EdgeSplitReportsEdgeAndFacetPieces) {
    const auto edge = mesh->edges().edge_from_vertices({1, 2}).value();
    const auto facets_before = mesh->facets().nb_facets();
    // Edge 1-2 belongs to both tetrahedra, so each becomes two: four new polyhedra, and two edge
    // halves, each ending at vertex 5.
    const auto info = modifier.split_edge(edge, Point<3>({0.5, 0., 0.}));
    EXPECT_EQ(info.polyhedra.size(), 4u);
    ASSERT_EQ(info.edges.size(), 2u);
    for (const auto& [piece, old] : info.edges) {
        EXPECT_EQ(old, edge);
        const auto& vertices = mesh->edges().edge_vertices(piece);
        EXPECT_TRUE(vertices[0] == 5 || vertices[1] == 5);
    }
    // Facets (1,2,3), (1,2,0) and (1,2,4) are each cut in two.
    EXPECT_EQ(info.facets.size(), 6u);
    EXPECT_GT(mesh->facets().nb_facets(), facets_before);
    expect_consistent_adjacency(*mesh, modifier);
    EXPECT_THROW(modifier.split_edge(edge, Point<3>{}), OpenQuarnMeshException)
        << "the old edge has no active tetrahedron left";
    const auto tables = modifier.clean();
    EXPECT_EQ(tables.edges[edge], NO_ID);
}

TEST(SolidMeshModifier, HexahedronFacetsGainTheVertex) {
    auto mesh = PolyhedralSolid<3>::create();
    auto builder = PolyhedralSolidBuilder<3>::create(*mesh);
    for (int k = 0; k < 2; ++k) {
        for (const auto& [x, y] : {std::pair{0., 0.}, std::pair{1., 0.},
                                   std::pair{1., 1.}, std::pair{0., 1.}}) {
            builder->create_point(Point<3>({x, y, double(k)}));
        }
    }
    // Facet 0 holds the pair as 1 then 0 across its wrap, and facet 2 holds it as 0 then 1; no
    // other facet has edge 0-1.
    builder->create_polyhedron(std::vector<index_t>{0, 1, 2, 3, 4, 5, 6, 7},
                               {{0, 3, 2, 1},
                                {4, 5, 6, 7},
                                {0, 1, 5, 4},
                                {1, 2, 6, 5},
                                {2, 3, 7, 6},
                                {3, 0, 4, 7}});
    SolidMeshModifier<3> modifier{*mesh, *builder};
    const auto vertex = builder->create_point(Point<3>({0.5, 0., 0.}));
    // Vertex 8 is created by the caller first, because this overload only takes an existing
    // vertex.
    const auto info = modifier.split_edge({0, 1}, vertex);
    ASSERT_EQ(info.polyhedra, (Pairs{{0, 1}}));
    EXPECT_EQ(mesh->nb_polyhedron_vertices(1), 9u);
    // In facet 0 the new vertex goes between 1 and 0 across the wrap, so it is appended; in facet
    // 2 it lands between 0 and 1.
    EXPECT_EQ(mesh->polyhedron_facet_vertices({1, 0}),
              (PolyhedronFacetVertices{0, 3, 2, 1, 8}));
    EXPECT_EQ(mesh->polyhedron_facet_vertices({1, 2}),
              (PolyhedronFacetVertices{0, 8, 1, 5, 4}));
    // Facet 3 lacks edge 0-1 and keeps its four vertices.
    EXPECT_EQ(mesh->polyhedron_facet_vertices({1, 3}).size(), 4u);
}
} // namespace
} // namespace quarn
