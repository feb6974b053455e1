/*
 * Tests SplitAlongSolidFacets on small tetrahedral and hexahedral solids. Cutting a facet must
 * unset its adjacency on both sides. Vertex copies must get the same point and attributes and be
 * numbered in the facet's vertex order. A crack whose end is still joined around an edge must
 * split only the outer vertices, and a bad facet must throw before anything changes. add_cubes
 * builds the hexahedral cases with a fixed vertex numbering, from which the expected indices are
 * worked out.
 */
#include <quarn/mesh/split_along_solid_facets.h>

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include <quarn/basic/openquarn_exception.h>
#include <quarn/mesh/attribute_variable.h>
#include <quarn/mesh/solid_mesh.h>
#include <quarn/mesh/solid_mesh_builder.h>
#include <quarn/mesh/tetrahedral_solid.h>
#include <quarn/mesh/tetrahedral_solid_builder.h>

namespace quarn {
namespace {
using Vertices = std::vector<index_t>;
using Mapped = GenericMapping<index_t>::OutputList;

// Returns the vertices two polyhedra share.
Vertices shared_vertices(const SolidMesh<3>& solid, index_t first,
                         index_t second) {
    auto one = solid.polyhedron_vertices(first);
    auto other = solid.polyhedron_vertices(second);
    // set_intersection needs both lists sorted; losing the local order does not matter for a set
    // of shared vertices.
    std::sort(one.begin(), one.end());
    std::sort(other.begin(), other.end());
    Vertices shared;
    std::set_intersection(one.begin(), one.end(), other.begin(), other.end(),
                          std::back_inserter(shared));
    return shared;
}

// Returns the points of a polyhedron's vertices, in local order.
std::vector<Point<3>> corners(const SolidMesh<3>& solid, index_t polyhedron) {
    std::vector<Point<3>> points;
    for (const auto vertex : solid.polyhedron_vertices(polyhedron)) {
        points.push_back(solid.point(vertex));
    }
    return points;
}

// A column of nx by ny unit cubes, facets outward, adjacency computed.
// Cube (i, j) is polyhedron i + nx * j.
void add_cubes(SolidMesh<3>& solid, SolidMeshBuilder<3>& builder, index_t nx,
               index_t ny) {
    // Index of grid point (i, j, k), with x fastest, then y, then z; for nx = 2 and ny = 1, point
    // (1, 1, 1) is 1 + 3 * (1 + 2 * 1) = 10.
    const auto vertex = [nx, ny](index_t i, index_t j, index_t k) {
        return i + (nx + 1) * (j + (ny + 1) * k);
    };
    for (index_t k = 0; k < 2; ++k) {
        for (index_t j = 0; j <= ny; ++j) {
            for (index_t i = 0; i <= nx; ++i) {
                builder.create_point(
                    Point<3>({static_cast<double>(i), static_cast<double>(j),
                              static_cast<double>(k)}));
            }
        }
    }
    for (index_t j = 0; j < ny; ++j) {
        for (index_t i = 0; i < nx; ++i) {
            // Local facet 3, {1, 2, 6, 5}, is the side x = i + 1, facet 5, {3, 0, 4, 7}, the side
            // x = i, and facet 4, {2, 3, 7, 6}, the side y = j + 1.
            builder.create_polyhedron(
                {vertex(i, j, 0), vertex(i + 1, j, 0), vertex(i + 1, j + 1, 0),
                 vertex(i, j + 1, 0), vertex(i, j, 1), vertex(i + 1, j, 1),
                 vertex(i + 1, j + 1, 1), vertex(i, j + 1, 1)},
                {{0, 3, 2, 1},
                 {4, 5, 6, 7},
                 {0, 1, 5, 4},
                 {1, 2, 6, 5},
                 {2, 3, 7, 6},
                 {3, 0, 4, 7}});
        }
    }
    builder.compute_polyhedron_adjacencies();
    ASSERT_EQ(solid.nb_polyhedra(), nx * ny);
}

TEST(SplitAlongSolidFacets, TwoTetrahedraPartAlongTheirFacet) {
    auto solid = TetrahedralSolid<3>::create();
    auto builder = TetrahedralSolidBuilder<3>::create(*solid);
    for (const auto& point : std::vector<std::array<double, 3>>{
             {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}}) {
        builder->create_point(Point<3>{point});
    }
    builder->create_tetrahedron({0, 1, 2, 3});
    // Tetrahedron 1 shares vertices 1, 2 and 3 with tetrahedron 0 and adds vertex 4 at (1, 1, 1).
    builder->create_tetrahedron({4, 1, 3, 2});
    builder->compute_polyhedron_adjacencies();
    auto tag = solid->vertex_attribute_manager()
                   .find_or_create_attribute<VariableAttribute, int>("tag", 0);
    for (index_t vertex = 0; vertex < 5; ++vertex) {
        // Tags 0, 7, 14, 21 and 28 tell the vertices apart, so a copy's tag shows which vertex it
        // copies.
        tag->set_value(vertex, 7 * static_cast<int>(vertex));
    }
    const auto before = corners(*solid, 1);

    // Facet 0 of tetrahedron 0 is 1-2-3: tetrahedron 0 keeps them, 1 gets
    // copies numbered in the facet's order.
    detail::SplitAlongSolidFacets<3> split{*solid, *builder};
    const auto mapping = split.split_solid_along_facets({{0, 0}});

    EXPECT_EQ(mapping.size_in(), 3u);
    EXPECT_EQ(mapping.in2out(1), (Mapped{5}));
    EXPECT_EQ(mapping.in2out(2), (Mapped{6}));
    EXPECT_EQ(mapping.in2out(3), (Mapped{7}));
    EXPECT_EQ(solid->polyhedron_vertices(0), (PolyhedronVertices{0, 1, 2, 3}));
    // The copies are 5 for 1, 6 for 2 and 7 for 3, so {4, 1, 3, 2} becomes {4, 5, 7, 6}.
    EXPECT_EQ(solid->polyhedron_vertices(1), (PolyhedronVertices{4, 5, 7, 6}));
    EXPECT_TRUE(shared_vertices(*solid, 0, 1).empty());
    EXPECT_EQ(corners(*solid, 1), before);
    for (index_t copy = 5; copy < 8; ++copy) {
        EXPECT_EQ(tag->value(copy), tag->value(copy - 4));
    }
    // With only two tetrahedra, cutting their one shared facet leaves no adjacency at all.
    for (local_index_t facet = 0; facet < 4; ++facet) {
        EXPECT_FALSE(solid->polyhedron_adjacent({0, facet}).has_value());
        EXPECT_FALSE(solid->polyhedron_adjacent({1, facet}).has_value());
    }
}

TEST(SplitAlongSolidFacets, CubeStackPartsAlongTheSharedSquare) {
    auto solid = SolidMesh<3>::create();
    auto builder = SolidMeshBuilder<3>::create(*solid);
    add_cubes(*solid, *builder, 2, 1);
    // Facets are enabled before the cut so that the facet count can show the square turning into
    // two facets.
    solid->enable_facets();
    const auto nb_facets = solid->facets().nb_facets();
    const auto right = corners(*solid, 1);
    // Facet 3 of cube 0 is its side x = 1: vertices 1, 4, 10, 7.
    ASSERT_EQ(solid->polyhedron_adjacent({0, 3}), index_t{1});

    detail::SplitAlongSolidFacets<3> split{*solid, *builder};
    const auto mapping = split.split_solid_along_facets({{0, 3}});

    EXPECT_EQ(mapping.size_in(), 4u);
    for (const auto& [vertex, copies] : mapping.in2out_map()) {
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(solid->point(copies[0]), solid->point(vertex));
        EXPECT_TRUE(solid->vertex_in_polyhedron(0, vertex).has_value());
        EXPECT_TRUE(solid->vertex_in_polyhedron(1, copies[0]).has_value());
    }
    // The 12 grid vertices plus one copy for each of the 4 vertices of the square.
    EXPECT_EQ(solid->nb_vertices(), 16u);
    EXPECT_TRUE(shared_vertices(*solid, 0, 1).empty());
    EXPECT_EQ(corners(*solid, 1), right);
    EXPECT_FALSE(solid->polyhedron_adjacent({0, 3}).has_value());
    // Facet 5 of cube 1 is its side x = 1, the other side of the cut facet.
    EXPECT_FALSE(solid->polyhedron_adjacent({1, 5}).has_value());
    // The shared square is now two facets.
    EXPECT_EQ(solid->facets().nb_facets(), nb_facets + 1);
}

// Four cubes around the vertical edge at (1, 1); cutting between cubes 0
// and 1 only leaves them joined around the edge through cubes 2 and 3:
// only the two vertices on the outer side split.
TEST(SplitAlongSolidFacets, CrackKeepsVerticesJoinedAroundIt) {
    auto solid = SolidMesh<3>::create();
    auto builder = SolidMeshBuilder<3>::create(*solid);
    add_cubes(*solid, *builder, 2, 2);
    detail::SplitAlongSolidFacets<3> split{*solid, *builder};
    const auto mapping = split.split_solid_along_facets({{0, 3}});

    // Facet 3 of cube 0 joins 1, 4 (on the edge at (1, 1)), 13 and 10.
    ASSERT_EQ(mapping.size_in(), 2u);
    // Vertices 1 and 10 lie on the outer side y = 0, where only cubes 0 and 1 meet. Cube 0's group
    // keeps them, and cube 1 gets copies 18 and 19, numbered after the 18 grid vertices.
    EXPECT_EQ(mapping.in2out(1), (Mapped{18}));
    EXPECT_EQ(mapping.in2out(10), (Mapped{19}));
    // Vertices 4 and 13 stay shared because cubes 0 and 1 are still joined around the edge through
    // cubes 2 and 3.
    EXPECT_EQ(shared_vertices(*solid, 0, 1), (Vertices{4, 13}));
    EXPECT_EQ(solid->polyhedron_adjacent({0, 4}), index_t{2});
    EXPECT_EQ(solid->polyhedron_adjacent({1, 4}), index_t{3});
}

TEST(SplitAlongSolidFacets, FacetOutOfRangeChangesNothing) {
    auto solid = SolidMesh<3>::create();
    auto builder = SolidMeshBuilder<3>::create(*solid);
    add_cubes(*solid, *builder, 2, 1);
    detail::SplitAlongSolidFacets<3> split{*solid, *builder};
    // Facet 6 is past a cube's six facets, and polyhedron 2 is past the two cubes. Each bad facet
    // follows the valid {0, 3}, so every check has to run before that one is cut.
    for (const auto& facet : {PolyhedronFacet{0, 6}, PolyhedronFacet{2, 0}}) {
        try {
            split.split_solid_along_facets({{0, 3}, facet});
            ADD_FAILURE() << "no exception";
        } catch (const OpenQuarnMeshException& e) {
            EXPECT_EQ(e.kind(), ExceptionKind::INVALID_INPUT);
            // rfind from position 0 returns 0 only when the message starts with the prefix.
            EXPECT_EQ(std::string{e.what()}.rfind(
                          "[SplitAlongSolidFacets::split_solid_along_facets] "
                          "Facet ",
                          0),
                      0u)
                << e.what();
        }
    }
    // The valid facet {0, 3} was not cut, and no vertex was added.
    EXPECT_EQ(solid->polyhedron_adjacent({0, 3}), index_t{1});
    EXPECT_EQ(solid->nb_vertices(), 12u);
    // An empty facet list changes nothing and maps no vertex.
    EXPECT_TRUE(split.split_solid_along_facets({}).empty());
}
} // namespace
} // namespace quarn
