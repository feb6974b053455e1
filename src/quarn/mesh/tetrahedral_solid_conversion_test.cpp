/*
 * Tests convert_solid_mesh_into_tetrahedral_solid on small polyhedral solids built through a
 * fixture that holds a SolidMesh<3> and the builder editing it. Each test adds points and
 * polyhedra and may enable the edge and facet lists and attach attributes. It then converts the
 * solid and checks the tetrahedra's vertex order, indices, signed volumes, adjacency and
 * carried-over attribute values. Adjacency of a converted mesh is compared with a clone whose
 * adjacency is recomputed from its vertices. Other cases check the empty result when a split
 * fails, the cloning of a tetrahedral input, and the exception on a misoriented tetrahedron.
 */
#include <quarn/mesh/tetrahedral_solid_conversion.h>

#include <string>

#include <gtest/gtest.h>

#include <quarn/basic/openquarn_exception.h>
#include <quarn/geometry/mensuration.h>
#include <quarn/mesh/attribute_variable.h>
#include <quarn/mesh/solid_mesh.h>
#include <quarn/mesh/solid_mesh_builder.h>
#include <quarn/mesh/tetrahedral_solid.h>
#include <quarn/mesh/tetrahedral_solid_builder.h>

namespace quarn {
namespace {
using Facets = std::vector<std::vector<local_index_t>>;

// Checks that every facet of `copy` has the adjacency its vertex sets give
// (the inputs below have all their adjacency computed).
void expect_adjacency_from_vertices(const SolidMesh<3>& copy) {
    // The comparison runs against a clone, so the adjacency stored in `copy` is compared with what
    // its vertex sets alone give, without being overwritten.
    const auto recomputed = copy.clone();
    SolidMeshBuilder<3>::create(*recomputed)->compute_polyhedron_adjacencies();
    for (index_t tetrahedron = 0; tetrahedron < copy.nb_polyhedra();
         ++tetrahedron) {
        // Only 4 facets are walked because every polyhedron of a converted mesh is a tetrahedron.
        for (local_index_t facet = 0; facet < 4; ++facet) {
            EXPECT_EQ(copy.polyhedron_adjacent({tetrahedron, facet}),
                      recomputed->polyhedron_adjacent({tetrahedron, facet}))
                << "tetrahedron " << tetrahedron << " facet " << int{facet};
        }
    }
}

class TetrahedralSolidConversionTest : public ::testing::Test {
protected:
    // `solid` is declared before `builder`, so it is constructed first and the builder can bind to
    // *solid here; members are initialized in declaration order, not initializer-list order.
    TetrahedralSolidConversionTest()
        : solid(SolidMesh<3>::create()),
          builder(SolidMeshBuilder<3>::create(*solid)) {}

    void add_points(const std::vector<std::array<double, 3>>& points) {
        for (const auto& point : points) {
            builder->create_point(Point<3>{point});
        }
    }

    std::unique_ptr<SolidMesh<3>> solid;
    std::unique_ptr<SolidMeshBuilder<3>> builder;
};

// Two tetrahedra of a polyhedral solid sharing facet 1-2-3; the facets of
// the second turn against the tetrahedral convention for its vertex
// order.
TEST_F(TetrahedralSolidConversionTest, TetrahedraAreCopied) {
    add_points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}});
    // These facets match the convention exactly: facet i is the triangle of the three local
    // vertices other than i, so the converter keeps the order 0-1-2-3.
    builder->create_polyhedron({0, 1, 2, 3},
                               {{1, 2, 3}, {0, 3, 2}, {0, 1, 3}, {0, 2, 1}});
    // Each facet is the convention's facet reversed. Facet 3, local 0-1-2, is global 1-2-3, the
    // facet shared with polyhedron 0.
    builder->create_polyhedron({1, 2, 3, 4},
                               {{1, 3, 2}, {0, 2, 3}, {0, 3, 1}, {0, 1, 2}});
    builder->compute_polyhedron_adjacencies();
    // Adjacency one side only stays one-sided.
    builder->unset_polyhedron_adjacent({1, 3});
    solid->enable_edges();
    solid->enable_facets();
    auto volume =
        solid->polyhedron_attribute_manager()
            .find_or_create_attribute<VariableAttribute, double>("volume", 0.);
    volume->set_value(1, 2.5);
    auto shared =
        solid->facets()
            .facet_attribute_manager()
            .find_or_create_attribute<VariableAttribute, bool>("shared", false);
    shared->set_value(*solid->facets().facet_from_vertices({3, 2, 1}), true);
    auto edge_id =
        solid->edges()
            .edge_attribute_manager()
            .find_or_create_attribute<VariableAttribute, index_t>("id", NO_ID);
    // Each edge stores its own index, so an edge of the copy found by its vertices must hold the
    // index of the source edge it came from.
    for (index_t edge = 0; edge < solid->edges().nb_edges(); ++edge) {
        edge_id->set_value(edge, edge);
    }

    const auto copy = convert_solid_mesh_into_tetrahedral_solid(*solid);
    ASSERT_TRUE(copy.has_value());
    const auto& tetrahedra = **copy;
    ASSERT_EQ(tetrahedra.nb_polyhedra(), 2u);
    EXPECT_EQ(tetrahedra.nb_vertices(), 5u);
    // The first fits the convention and keeps its order; the second is
    // reordered from its first facet.
    EXPECT_EQ(tetrahedra.polyhedron_vertices(0),
              (PolyhedronVertices{0, 1, 2, 3}));
    // Swapping the last two of 1-2-3-4 gives 1-2-4-3, an odd permutation, which flips the
    // orientation to agree with the reversed facets.
    EXPECT_EQ(tetrahedra.polyhedron_vertices(1),
              (PolyhedronVertices{1, 2, 4, 3}));
    // Facet 0 of tetrahedron 0 is 1-2-3, the shared one, and it keeps its neighbour.
    EXPECT_EQ(tetrahedra.polyhedron_adjacent({0, 0}), index_t{1});
    // Three facets of tetrahedron 1 lie on the border, and the fourth lost its record before the
    // conversion, so none has a neighbour.
    for (local_index_t facet = 0; facet < 4; ++facet) {
        EXPECT_FALSE(tetrahedra.polyhedron_adjacent({1, facet}).has_value());
    }
    EXPECT_EQ(tetrahedra.polyhedron_attribute_manager()
                  .find_attribute<double>("volume")
                  ->value(1),
              2.5);
    // Lists: same entries, values found through the vertices.
    ASSERT_EQ(tetrahedra.edges().nb_edges(), solid->edges().nb_edges());
    // Both tetrahedra share edges 1-2, 1-3 and 2-3, giving 6 + 6 - 3 = 9 edges; they share one
    // triangle, giving 4 + 4 - 1 = 7 facets.
    ASSERT_EQ(tetrahedra.facets().nb_facets(), solid->facets().nb_facets());
    const auto copied_id =
        tetrahedra.edges().edge_attribute_manager().find_attribute<index_t>(
            "id");
    // The copy numbers its edges by its own walk, so each source edge is matched by its vertices,
    // not by its index.
    for (index_t edge = 0; edge < solid->edges().nb_edges(); ++edge) {
        const auto target = tetrahedra.edges().edge_from_vertices(
            solid->edges().edge_vertices(edge));
        ASSERT_TRUE(target.has_value());
        EXPECT_EQ(copied_id->value(*target), edge);
    }
    const auto copied_shared =
        tetrahedra.facets().facet_attribute_manager().find_attribute<bool>(
            "shared");
    for (index_t facet = 0; facet < tetrahedra.facets().nb_facets(); ++facet) {
        const auto& vertices = tetrahedra.facets().facet_vertices(facet);
        // Of the 7 triangles, only 1-2-3 avoids both vertex 0 and vertex 4, and it is the one
        // marked shared.
        EXPECT_EQ(copied_shared->value(facet),
                  std::find(vertices.begin(), vertices.end(), 0) ==
                          vertices.end() &&
                      std::find(vertices.begin(), vertices.end(), 4) ==
                          vertices.end());
    }
}

// A unit cube and a prism on its top (facets outward): the cube splits
// from vertex 0 into 6 tetrahedra, the prism from vertex 4 into 3, and
// the shared square is cut along 4-6 on both sides.
TEST_F(TetrahedralSolidConversionTest, ConvexPolyhedraAreSplit) {
    // Vertices 0-3 form the bottom square and 4-7 the top square at z = 1. Vertices 8 and 9 are
    // the prism's ridge at z = 2 above y = 0.5.
    add_points({{0, 0, 0},
                {1, 0, 0},
                {1, 1, 0},
                {0, 1, 0},
                {0, 0, 1},
                {1, 0, 1},
                {1, 1, 1},
                {0, 1, 1},
                {0, .5, 2},
                {1, .5, 2}});
    // The smallest vertex 0 is missing from facets 4-5-6-7, 1-2-6-5 and 2-3-7-6. Each quad fans
    // into 2 triangles, which gives 6 tetrahedra.
    builder->create_polyhedron({0, 1, 2, 3, 4, 5, 6, 7}, {{0, 3, 2, 1},
                                                          {4, 5, 6, 7},
                                                          {0, 1, 5, 4},
                                                          {1, 2, 6, 5},
                                                          {2, 3, 7, 6},
                                                          {3, 0, 4, 7}});
    // In global vertices the prism's facets are 4-7-6-5, 4-8-7, 5-6-9, 4-5-9-8 and 6-7-8-9. Only
    // 5-6-9 and 6-7-8-9 miss vertex 4, which gives 1 + 2 = 3 tetrahedra.
    builder->create_polyhedron(
        {4, 5, 6, 7, 8, 9},
        {{0, 3, 2, 1}, {0, 4, 3}, {1, 2, 5}, {0, 1, 5, 4}, {2, 3, 4, 5}});
    builder->compute_polyhedron_adjacencies();
    solid->enable_facets();
    auto top = solid->facets()
                   .facet_attribute_manager()
                   .find_or_create_attribute<VariableAttribute, int>("top", 0);
    // The top square is the facet shared by the cube and the prism.
    top->set_value(*solid->facets().facet_from_vertices({4, 5, 6, 7}), 1);
    auto source = solid->polyhedron_attribute_manager()
                      .find_or_create_attribute<VariableAttribute, index_t>(
                          "source", NO_ID);
    source->set_value(0, 0);
    source->set_value(1, 1);

    const auto copy = convert_solid_mesh_into_tetrahedral_solid(*solid);
    ASSERT_TRUE(copy.has_value());
    const auto& tetrahedra = **copy;
    ASSERT_EQ(tetrahedra.nb_polyhedra(), 9u);
    // The first tetrahedra keep indices 0 and 1. The cube's other 5 follow as 2 to 6, then the
    // prism's other 2 as 7 and 8.
    const std::vector<index_t> sources{0, 1, 0, 0, 0, 0, 0, 1, 1};
    const auto copied_source =
        tetrahedra.polyhedron_attribute_manager().find_attribute<index_t>(
            "source");
    double volumes[2] = {0, 0};
    for (index_t tetrahedron = 0; tetrahedron < 9; ++tetrahedron) {
        EXPECT_EQ(copied_source->value(tetrahedron), sources[tetrahedron]);
        const auto volume =
            tetrahedron_signed_volume(tetrahedra.tetrahedron(tetrahedron));
        EXPECT_GT(volume, 0.);
        volumes[sources[tetrahedron]] += volume;
    }
    EXPECT_NEAR(volumes[0], 1., 1e-12);
    // The prism's cross-section is a triangle of base 1 and height 1, so area 0.5, swept over a
    // length of 1 in x.
    EXPECT_NEAR(volumes[1], .5, 1e-12);
    // The first tetrahedron of each polyhedron joins its smallest vertex
    // to the first fan triangle of its first facet without it.
    EXPECT_EQ(tetrahedra.polyhedron_vertices(0),
              (PolyhedronVertices{0, 4, 5, 6}));
    // For the cube that facet is 4-5-6-7, whose first fan triangle from 4 is 4-5-6. For the prism
    // it is 5-6-9.
    EXPECT_EQ(tetrahedra.polyhedron_vertices(1),
              (PolyhedronVertices{4, 5, 6, 9}));
    // If the two sides cut 4-5-6-7 along different diagonals, their triangles would not match and
    // this comparison would fail.
    expect_adjacency_from_vertices(tetrahedra);
    // Both triangles of the top square take its value.
    const auto copied_top =
        tetrahedra.facets().facet_attribute_manager().find_attribute<int>(
            "top");
    for (const auto& triangle :
         std::vector<std::vector<index_t>>{{4, 5, 6}, {4, 6, 7}, {4, 5, 7}}) {
        const auto facet = tetrahedra.facets().facet_from_vertices(triangle);
        // The fan from vertex 4 gives 4-5-6 and 4-6-7, both holding vertex 6. 4-5-7 would come
        // only from the other diagonal and must be absent.
        ASSERT_EQ(facet.has_value(), triangle[2] == 6 || triangle[1] == 6);
        if (facet) {
            EXPECT_EQ(copied_top->value(*facet), 1);
        }
    }
}

// Each case is a single polyhedron whose split must give no mesh at all.
TEST_F(TetrahedralSolidConversionTest, EmptyWhenASplitFails) {
    const struct {
        const char* name;
        std::vector<std::array<double, 3>> points;
        std::vector<index_t> vertices;
        Facets facets;
    } cases[] = {
        // A cube crushed flat: every tetrahedron is degenerate.
        {"flat hexahedron",
         {{0, 0, 0},
          {1, 0, 0},
          {1, 1, 0},
          {0, 1, 0},
          {0, 0, 0},
          {1, 0, 0},
          {1, 1, 0},
          {0, 1, 0}},
         {0, 1, 2, 3, 4, 5, 6, 7},
         {{0, 3, 2, 1},
          {4, 5, 6, 7},
          {0, 1, 5, 4},
          {1, 2, 6, 5},
          {2, 3, 7, 6},
          {3, 0, 4, 7}}},
        // An L-shaped prism whose smallest vertex, at (2, 0, 0), does not
        // see the whole L.
        {"L-shaped prism",
         {{2, 0, 0},
          {2, 1, 0},
          {1, 1, 0},
          {1, 2, 0},
          {0, 2, 0},
          {0, 0, 0},
          {2, 0, 1},
          {2, 1, 1},
          {1, 1, 1},
          {1, 2, 1},
          {0, 2, 1},
          {0, 0, 1}},
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
         {{0, 5, 4, 3, 2, 1},
          {6, 7, 8, 9, 10, 11},
          {0, 1, 7, 6},
          {1, 2, 8, 7},
          {2, 3, 9, 8},
          {3, 4, 10, 9},
          {4, 5, 11, 10},
          {5, 0, 6, 11}}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // A fresh mesh is made per case, so the fixture's `solid` is left unused here.
        auto solid = SolidMesh<3>::create();
        auto builder = SolidMeshBuilder<3>::create(*solid);
        for (const auto& point : test.points) {
            builder->create_point(Point<3>{point});
        }
        // With one polyhedron there is no adjacency to compute.
        builder->create_polyhedron(test.vertices, test.facets);
        EXPECT_FALSE(convert_solid_mesh_into_tetrahedral_solid(*solid));
    }
}

TEST_F(TetrahedralSolidConversionTest, TetrahedralInputIsCloned) {
    // A TetrahedralSolid input takes the clone path, with no reordering or splitting.
    auto source = TetrahedralSolid<3>::create();
    auto tetrahedral = TetrahedralSolidBuilder<3>::create(*source);
    tetrahedral->create_vertices(5);
    tetrahedral->create_tetrahedron({0, 1, 2, 3});
    // The order 4-1-3-2 must come out verbatim in the copy.
    tetrahedral->create_tetrahedron({4, 1, 3, 2});
    source->enable_edges();
    const auto copy = convert_solid_mesh_into_tetrahedral_solid(*source);
    ASSERT_TRUE(copy.has_value());
    // The clone gets a new uuid.
    EXPECT_NE((*copy)->id(), source->id());
    EXPECT_EQ((*copy)->polyhedron_vertices(1),
              (PolyhedronVertices{4, 1, 3, 2}));
    // Edge numbering is compared index by index, since a clone keeps it as it is.
    for (index_t edge = 0; edge < source->edges().nb_edges(); ++edge) {
        EXPECT_EQ((*copy)->edges().edge_vertices(edge),
                  source->edges().edge_vertices(edge));
    }
}

TEST_F(TetrahedralSolidConversionTest, MisorientedTetrahedronThrows) {
    add_points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    // Facet 1 is 0-2-3, the reverse of the convention's 0-3-2, so the four triangles do not share
    // one orientation.
    builder->create_polyhedron({0, 1, 2, 3},
                               {{1, 2, 3}, {0, 2, 3}, {0, 1, 3}, {0, 2, 1}});
    try {
        // The result is discarded, because only the throw is under test.
        convert_solid_mesh_into_tetrahedral_solid(*solid);
        ADD_FAILURE() << "no exception";
    } catch (const OpenQuarnMeshException& e) {
        EXPECT_EQ(e.kind(), ExceptionKind::INVALID_INPUT);
        EXPECT_NE(std::string{e.what()}.find("consistently oriented"),
                  std::string::npos)
            << e.what();
    }
}
} // namespace
} // namespace quarn
