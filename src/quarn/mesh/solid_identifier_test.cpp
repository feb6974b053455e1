/*
 * Checks that only facet adjacency, computed beforehand, makes polyhedra one part, and that both
 * sides of a shared facet must be cut to separate them.
 */
#include <quarn/mesh/solid_identifier.h>

#include <gtest/gtest.h>

#include <quarn/mesh/tetrahedral_solid.h>
#include <quarn/mesh/tetrahedral_solid_builder.h>

namespace quarn {
namespace {
using Parts = std::vector<std::vector<index_t>>;

TEST(SolidIdentifier, PartsThroughFacetsOnly) {
    auto solid = TetrahedralSolid<3>::create();
    auto builder = TetrahedralSolidBuilder<3>::create(*solid);
    builder->create_vertices(10);
    builder->create_tetrahedron({0, 1, 2, 3});
    builder->create_tetrahedron({5, 6, 7, 8});
    // Shares facet 1-2-3 with tetrahedron 0.
    builder->create_tetrahedron({4, 1, 3, 2});
    // Shares only edge 5-6 with tetrahedron 1 and vertex 0 with 0.
    builder->create_tetrahedron({5, 6, 9, 0});
    builder->compute_polyhedron_adjacencies();

    detail::SolidIdentifier<3> identifier{*solid};
    EXPECT_TRUE(identifier.identified_connected_polyhedra().empty());
    // Tetrahedra 0 and 2 share a facet; 1 and 3 meet only on an edge, and 3 and 0 only at a
    // vertex, which leaves three parts.
    EXPECT_EQ(identifier.identify_polyhedra(), 3u);
    EXPECT_EQ(identifier.identified_connected_polyhedra(),
              (Parts{{0, 2}, {1}, {3}}));

    // Cutting the shared facet on both sides parts the two tetrahedra.
    const PolyhedronFacet shared{0, 0};
    ASSERT_EQ(solid->polyhedron_adjacent(shared), index_t{2});
    // The matching facet is fetched before cutting, since it is found through the adjacency being
    // removed.
    const auto across = *solid->polyhedron_adjacent_facet(shared);
    builder->unset_polyhedron_adjacent(shared);
    // Tetrahedron 2 still points to 0, so they stay joined.
    EXPECT_EQ(identifier.identify_polyhedra(), 3u);
    builder->unset_polyhedron_adjacent(across);
    EXPECT_EQ(identifier.identify_polyhedra(), 4u);
    EXPECT_EQ(identifier.identified_connected_polyhedra(),
              (Parts{{0}, {1}, {2}, {3}}));
}
} // namespace
} // namespace quarn
