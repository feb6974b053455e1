/*
 * Tests SolidMesh queries on a unit cube with a triangular prism stacked on its top. It covers
 * local-to-mesh vertex and facet mapping, adjacency as computed by the builder, volumes,
 * barycenter and degeneracy under moved points, and lookup of a facet from an unordered vertex
 * set. It also covers polyhedra around a vertex and the border status of vertices in a star of
 * tetrahedra. Further checks cover out-of-range arguments and disabled edge or facet lists, which
 * throw INVALID_INPUT prefixed with the operation, and the type and default implementation names
 * of the solid kinds.
 */
#include <quarn/mesh/solid_mesh.h>

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include <quarn/basic/openquarn_exception.h>
#include <quarn/mesh/mesh_factory.h>
#include <quarn/mesh/polyhedral_solid.h>
#include <quarn/mesh/solid_mesh_builder.h>
#include <quarn/mesh/tetrahedral_solid.h>

namespace quarn {
namespace {
using Facets = std::vector<std::vector<local_index_t>>;
using Vertices = std::vector<index_t>;

// Copies the facet's vertices into a vector so that EXPECT_EQ can compare and print them.
Vertices facet_vertices(const SolidMesh<3>& mesh, const PolyhedronFacet& f) {
    const auto vertices = mesh.polyhedron_facet_vertices(f);
    return {vertices.begin(), vertices.end()};
}

// A unit cube (vertices 0 to 7, bottom then top) and, lying on its top, a
// prism with triangular ends at x = 0 and x = 1 and ridge 8-9 at z = 2.
// Every facet is oriented outwards.
class HexahedronAndPrism : public ::testing::Test {
protected:
    HexahedronAndPrism()
        : mesh(SolidMesh<3>::create()),
          builder(SolidMeshBuilder<3>::create(*mesh)) {
        for (const auto z : {0., 1.}) {
            builder->create_point(Point<3>({0, 0, z}));
            builder->create_point(Point<3>({1, 0, z}));
            builder->create_point(Point<3>({1, 1, z}));
            builder->create_point(Point<3>({0, 1, z}));
        }
        builder->create_point(Point<3>({0, .5, 2}));
        builder->create_point(Point<3>({1, .5, 2}));
        // The cube's facets are bottom, top, then the sides y = 0, x = 1, y = 1 and x = 0.
        builder->create_polyhedron({0, 1, 2, 3, 4, 5, 6, 7}, {{0, 3, 2, 1},
                                                              {4, 5, 6, 7},
                                                              {0, 1, 5, 4},
                                                              {1, 2, 6, 5},
                                                              {2, 3, 7, 6},
                                                              {3, 0, 4, 7}});
        // The prism's local vertices 0 to 5 are mesh vertices 4 to 9. Its facets are: bottom
        // 4-7-6-5, end 4-8-7 at x = 0, end 5-6-9 at x = 1, side 4-5-9-8 at y = 0, and side 6-7-8-9
        // at y = 1.
        builder->create_polyhedron(
            {4, 5, 6, 7, 8, 9},
            {{0, 3, 2, 1}, {0, 4, 3}, {1, 2, 5}, {0, 1, 5, 4}, {2, 3, 4, 5}});
    }

    std::unique_ptr<SolidMesh<3>> mesh;
    std::unique_ptr<SolidMeshBuilder<3>> builder;
};

TEST_F(HexahedronAndPrism, TopologyQueries) {
    ASSERT_EQ(mesh->nb_polyhedra(), 2u);
    EXPECT_EQ(mesh->nb_polyhedron_vertices(1), 6u);
    EXPECT_EQ(mesh->nb_polyhedron_facets(0), 6u);
    EXPECT_EQ(mesh->nb_polyhedron_facets(1), 5u);
    EXPECT_EQ(mesh->polyhedron_vertex({1, 4}), 8u);
    EXPECT_EQ(mesh->polyhedron_vertices(1),
              (PolyhedronVertices{4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(mesh->nb_polyhedron_facet_vertices({1, 1}), 3u);
    // Local vertices map to mesh vertices in the facet's own order.
    EXPECT_EQ(facet_vertices(*mesh, {1, 1}), (Vertices{4, 8, 7}));
    // Facet 4 of the prism uses local vertices 2, 3, 4, 5, so its fourth vertex is local 5, which
    // is mesh vertex 9.
    EXPECT_EQ(mesh->polyhedron_facet_vertex({{1, 4}, 3}), 9u);
    EXPECT_EQ(mesh->polyhedron_facet_local_vertices({1, 4}),
              (std::vector<local_index_t>{2, 3, 4, 5}));
    EXPECT_EQ(mesh->vertex_in_polyhedron(1, 9), local_index_t{5});
    EXPECT_FALSE(mesh->vertex_in_polyhedron(1, 0).has_value());

    // Created polyhedra start on the border.
    EXPECT_TRUE(mesh->is_polyhedron_facet_on_border({0, 1}));
    builder->compute_polyhedron_adjacencies();
    // The cube's top and the prism's bottom have opposite orientations.
    EXPECT_EQ(mesh->polyhedron_adjacent({0, 1}), 1u);
    EXPECT_EQ(mesh->polyhedron_adjacent_facet({0, 1}), (PolyhedronFacet{1, 0}));
    EXPECT_EQ(mesh->polyhedron_adjacent_facet({1, 0}), (PolyhedronFacet{0, 1}));
    for (local_index_t facet = 0; facet < 5; ++facet) {
        SCOPED_TRACE(static_cast<int>(facet));
        // The prism's bottom (facet 0) is its only facet shared with the cube. Both ends and both
        // sloping sides stay on the border.
        EXPECT_EQ(mesh->is_polyhedron_facet_on_border({1, facet}), facet != 0);
    }
    // The cube's bottom has no neighbour, so no adjacent facet is returned.
    EXPECT_FALSE(mesh->polyhedron_adjacent_facet({0, 0}).has_value());
}

TEST_F(HexahedronAndPrism, Geometry) {
    EXPECT_EQ(mesh->polyhedron_barycenter(0), Point<3>({.5, .5, .5}));
    // Quadrilateral and triangular facets, outward: volumes 1 and 1/2.
    EXPECT_NEAR(mesh->polyhedron_volume(0), 1., 1e-12);
    // The prism's triangular section has base 1 (y from 0 to 1) and height 1 (z from 1 to 2),
    // giving area 0.5 over length 1 along x.
    EXPECT_NEAR(mesh->polyhedron_volume(1), .5, 1e-12);
    EXPECT_FALSE(mesh->is_polyhedron_degenerated(0));
    EXPECT_FALSE(mesh->is_polyhedron_degenerated(1));

    // Flattening the prism's ridge onto the cube's top leaves no thickness.
    builder->set_point(8, Point<3>({0, .5, 1}));
    builder->set_point(9, Point<3>({1, .5, 1}));
    EXPECT_NEAR(mesh->polyhedron_volume(1), 0., 1e-12);
    EXPECT_TRUE(mesh->is_polyhedron_degenerated(1));
    // A collapsed edge with volume left.
    builder->set_point(8, Point<3>({0, .5, 2}));
    // Vertices 8 and 9 now lie 1e-14 apart above the cube's top, so the points span a square
    // pyramid of volume about 1/3, yet the near-zero edge is reported as degenerate.
    builder->set_point(9, Point<3>({0, .5, 2 + 1e-14}));
    EXPECT_TRUE(mesh->is_polyhedron_degenerated(1));
}

TEST_F(HexahedronAndPrism, FacetFromVerticesInAnyOrder) {
    const struct {
        Vertices vertices;
        std::optional<PolyhedronFacet> expected;
    } cases[] = {
        // Shared by both: the cube comes first.
        {{4, 5, 6, 7}, PolyhedronFacet{0, 1}},
        {{6, 4, 7, 5}, PolyhedronFacet{0, 1}},
        {{9, 5, 6}, PolyhedronFacet{1, 2}},
        {{8, 9, 7, 6}, PolyhedronFacet{1, 4}},
        // A subset, a superset and a repeated vertex are no facet.
        {{4, 5, 6}, std::nullopt},
        {{4, 5, 6, 7, 8}, std::nullopt},
        {{5, 6, 6, 9}, std::nullopt},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(testing::PrintToString(test.vertices));
        // Mesh vertices are checked against a facet's full vertex set, so a missing, extra or
        // doubled vertex gives no match.
        EXPECT_EQ(mesh->polyhedron_facet_from_vertices(test.vertices),
                  test.expected);
    }
}

TEST_F(HexahedronAndPrism, PolyhedraAroundVertexIgnoreAdjacency) {
    using Around = std::vector<PolyhedronVertex>;
    // Vertex 6 is local vertex 6 of the cube and local vertex 2 of the prism.
    EXPECT_EQ(mesh->polyhedra_around_vertex(6), (Around{{0, 6}, {1, 2}}));
    EXPECT_EQ(mesh->polyhedra_around_vertex(0), (Around{{0, 0}}));
    EXPECT_EQ(mesh->polyhedra_around_vertex(8), (Around{{1, 4}}));
    builder->compute_polyhedron_adjacencies();
    // Both sides are unset, yet the list at vertex 6 is unchanged: it follows the polyhedra's
    // vertices, not their adjacency.
    builder->unset_polyhedron_adjacent({0, 1});
    builder->unset_polyhedron_adjacent({1, 0});
    EXPECT_EQ(mesh->polyhedra_around_vertex(6), (Around{{0, 6}, {1, 2}}));
    const auto isolated = builder->create_vertex();
    EXPECT_TRUE(mesh->polyhedra_around_vertex(isolated).empty());
    EXPECT_TRUE(mesh->is_vertex_isolated(isolated));
    EXPECT_FALSE(mesh->is_vertex_isolated(8));
}

// Four tetrahedra around vertex 4, inside the tetrahedron of the corners
// 0 to 3: tetrahedron i has the center instead of corner i.
TEST(SolidMesh, InteriorVertexOfAStar) {
    // TetrahedralSolid is used here; each polyhedron comes from the four-facet list below.
    auto mesh = TetrahedralSolid<3>::create();
    auto builder = SolidMeshBuilder<3>::create(*mesh);
    builder->create_point(Point<3>({0, 0, 0}));
    builder->create_point(Point<3>({1, 0, 0}));
    builder->create_point(Point<3>({0, 1, 0}));
    builder->create_point(Point<3>({0, 0, 1}));
    builder->create_point(Point<3>({.25, .25, .25}));
    for (local_index_t corner = 0; corner < 4; ++corner) {
        std::vector<index_t> vertices{0, 1, 2, 3};
        // Replacing a corner with an interior point keeps each tetrahedron's orientation, so the
        // four volumes add up to the whole corner tetrahedron, 1/6.
        vertices[corner] = 4;
        builder->create_polyhedron(
            vertices, {{1, 2, 3}, {0, 3, 2}, {0, 1, 3}, {0, 2, 1}});
    }
    builder->compute_polyhedron_adjacencies();
    // After adjacency is computed, each facet through the centre is shared by two tetrahedra. The
    // corners still touch facets of the outer hull.
    EXPECT_FALSE(mesh->is_vertex_on_border(4));
    EXPECT_TRUE(mesh->is_vertex_on_border(0));
    // Cutting one side of the inner facet 4-2-3 opens the center.
    builder->unset_polyhedron_adjacent({1, 0});
    EXPECT_TRUE(mesh->is_vertex_on_border(4));
    double volume = 0;
    for (index_t tetrahedron = 0; tetrahedron < 4; ++tetrahedron) {
        volume += mesh->polyhedron_volume(tetrahedron);
    }
    // The sum is 1/6 only if none of the four volumes is negative, which checks that their facets
    // stay outward.
    EXPECT_NEAR(volume, 1. / 6., 1e-12);
}

TEST_F(HexahedronAndPrism, BadIndicesThrow) {
    const struct {
        const char* operation;
        std::function<void()> call;
    } cases[] = {
        {"[SolidMesh::nb_polyhedron_vertices]",
         [&] { mesh->nb_polyhedron_vertices(2); }},
        {"[SolidMesh::polyhedron_vertex]",
         [&] {
             mesh->polyhedron_vertex({1, 6});
         }},
        {"[SolidMesh::polyhedron_facet_vertices]",
         [&] {
             mesh->polyhedron_facet_vertices({1, 5});
         }},
        {"[SolidMesh::polyhedron_facet_vertex]",
         [&] {
             // Facet 1 of the prism is a triangle, so position 3 is past its end.
             mesh->polyhedron_facet_vertex({{1, 1}, 3});
         }},
        {"[SolidMesh::polyhedron_adjacent]",
         [&] {
             mesh->polyhedron_adjacent({NO_ID, 0});
         }},
        {"[SolidMesh::vertex_in_polyhedron]",
         [&] { mesh->vertex_in_polyhedron(0, 10); }},
        {"[SolidMesh::polyhedra_around_vertex]",
         [&] { mesh->polyhedra_around_vertex(10); }},
        {"[SolidMesh::polyhedron_facet_from_vertices]",
         [&] {
             mesh->polyhedron_facet_from_vertices({4, 5, 10});
         }},
        {"[SolidMesh::polyhedron_facet_from_vertices]",
         [&] {
             // Two vertices cannot make a facet, so this throws rather than returning no facet.
             mesh->polyhedron_facet_from_vertices({4, 5});
         }},
        {"[SolidMesh::polyhedron_barycenter]",
         [&] { mesh->polyhedron_barycenter(7); }},
        {"[SolidMesh::edges]", [&] { mesh->edges(); }},
        {"[SolidMesh::facets]", [&] { mesh->facets(); }},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.operation);
        try {
            test.call();
            ADD_FAILURE() << "no exception";
        } catch (const OpenQuarnMeshException& e) {
            EXPECT_EQ(e.kind(), ExceptionKind::INVALID_INPUT);
            EXPECT_EQ(std::string{e.what()}.rfind(test.operation, 0), 0u)
                << e.what();
        }
    }
}

TEST(SolidMesh, TypesAndImplementations) {
    EXPECT_EQ(PolyhedralSolid<3>::type_name_static(),
              MeshType{"PolyhedralSolid3D"});
    EXPECT_EQ(TetrahedralSolid<3>::type_name_static(),
              MeshType{"TetrahedralSolid3D"});
    // The default implementation is the registered key that a plain create of each type uses.
    EXPECT_EQ(MeshFactory::default_impl(PolyhedralSolid<3>::type_name_static()),
              MeshImpl{"OpenQuarnPolyhedralSolid3D"});
    EXPECT_EQ(
        MeshFactory::default_impl(TetrahedralSolid<3>::type_name_static()),
        MeshImpl{"OpenQuarnTetrahedralSolid3D"});
    // The generic solid defaults to the polyhedral kind, which takes any
    // polyhedron; a key read from a mesh gives that kind back.
    const auto solid = SolidMesh<3>::create();
    EXPECT_EQ(solid->type_name(), PolyhedralSolid<3>::type_name_static());
    const auto tetrahedral =
        SolidMesh<3>::create(MeshImpl{"OpenQuarnTetrahedralSolid3D"});
    EXPECT_EQ(tetrahedral->type_name(),
              TetrahedralSolid<3>::type_name_static());
    EXPECT_EQ(tetrahedral->clone()->impl_name(), tetrahedral->impl_name());
    // A tetrahedral key cannot be read as a polyhedral solid, even though a generic SolidMesh
    // accepts it.
    EXPECT_THROW(
        PolyhedralSolid<3>::create(MeshImpl{"OpenQuarnTetrahedralSolid3D"}),
        OpenQuarnMeshException);
}
} // namespace
} // namespace quarn
