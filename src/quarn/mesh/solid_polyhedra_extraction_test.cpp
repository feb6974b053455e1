/*
 * Checks extract_solid_polyhedra on a row of three tetrahedra. A subset given out of order must
 * keep its used vertices in source order, their points, its local vertex order, the adjacency
 * between the picked polyhedra and a polyhedron attribute. Out-of-range and repeated lists must
 * throw, and an empty list must give an empty solid.
 */
#include <quarn/mesh/solid_polyhedra_extraction.h>

#include <gtest/gtest.h>

#include <quarn/basic/openquarn_exception.h>
#include <quarn/mesh/attribute_variable.h>
#include <quarn/mesh/tetrahedral_solid.h>
#include <quarn/mesh/tetrahedral_solid_builder.h>

namespace quarn {
namespace {
// Three tetrahedra in a row, each sharing a facet with the next, on
// vertices 0 to 5; vertex 6 is used by none.
std::unique_ptr<TetrahedralSolid<3>> row_of_tetrahedra() {
    auto solid = TetrahedralSolid<3>::create();
    auto builder = TetrahedralSolidBuilder<3>::create(*solid);
    for (index_t v = 0; v < 7; ++v) {
        // Point v has x = v, so every point differs and the point check below would catch a wrong
        // source vertex.
        builder->create_point(Point<3>({double(v), double(v * v % 5), 0.}));
    }
    builder->create_tetrahedron({0, 1, 2, 3});
    builder->create_tetrahedron({1, 2, 3, 4});
    builder->create_tetrahedron({2, 3, 4, 5});
    // Adjacency is computed before extraction, so tetrahedra 0 and 1 are joined through facet
    // 1-2-3, and 1 and 2 through facet 2-3-4.
    builder->compute_polyhedron_adjacencies();
    auto attribute =
        solid->polyhedron_attribute_manager()
            .find_or_create_attribute<VariableAttribute, double>("region", 0.);
    for (index_t p = 0; p < 3; ++p) {
        attribute->set_value(p, 10. + p);
    }
    return solid;
}

TEST(ExtractSolidPolyhedra, KeepsTheirVerticesAdjacencyAndAttributes) {
    const auto source = row_of_tetrahedra();
    // The last two, given in reverse order.
    const auto extracted = extract_solid_polyhedra<3>(*source, {2, 1});
    const auto& mesh = *extracted.mesh;
    // Source polyhedra 1 and 2 use vertices 1 to 5, so 0 and 6 are left out; the kept ones stay in
    // increasing source order whatever the order of the list.
    EXPECT_EQ(extracted.source_vertices, (std::vector<index_t>{1, 2, 3, 4, 5}));
    ASSERT_EQ(mesh.nb_polyhedra(), 2u);
    for (index_t v = 0; v < mesh.nb_vertices(); ++v) {
        EXPECT_EQ(mesh.point(v), source->point(extracted.source_vertices[v]));
    }
    // Polyhedron 0 copies source 2 (vertices 2 3 4 5 are 1 2 3 4 here).
    const auto vertices = mesh.polyhedron_vertices(0);
    EXPECT_EQ(std::vector<index_t>(vertices.begin(), vertices.end()),
              (std::vector<index_t>{1, 2, 3, 4}));
    // Each side keeps the adjacency it had; the facet towards source
    // polyhedron 0 is on the border.
    index_t nb_adjacent = 0;
    for (index_t p = 0; p < 2; ++p) {
        for (local_index_t f = 0; f < 4; ++f) {
            if (const auto adjacent = mesh.polyhedron_adjacent({p, f})) {
                // With two polyhedra the only possible neighbour of p is 1 - p; source 1's facet
                // 1-2-3, towards source 0, must have none.
                EXPECT_EQ(*adjacent, 1 - p);
                ++nb_adjacent;
            }
        }
    }
    EXPECT_EQ(nb_adjacent, 2u);
    const auto region =
        mesh.polyhedron_attribute_manager().find_attribute<double>("region");
    ASSERT_TRUE(region);
    // Values follow the list order: polyhedron 0 copies source 2 (10 + 2) and polyhedron 1 copies
    // source 1 (10 + 1).
    EXPECT_EQ(region->value(0), 12.);
    EXPECT_EQ(region->value(1), 11.);
}

TEST(ExtractSolidPolyhedra, RefusesBadLists) {
    const auto source = row_of_tetrahedra();
    // Polyhedron 3 is past the three of the source.
    EXPECT_THROW(extract_solid_polyhedra<3>(*source, {0, 3}),
                 OpenQuarnMeshException);
    // The same polyhedron listed twice.
    EXPECT_THROW(extract_solid_polyhedra<3>(*source, {1, 1}),
                 OpenQuarnMeshException);
    // An empty list is accepted and gives a solid with no polyhedra and no vertices.
    const auto empty = extract_solid_polyhedra<3>(*source, {});
    EXPECT_EQ(empty.mesh->nb_polyhedra(), 0u);
    EXPECT_EQ(empty.mesh->nb_vertices(), 0u);
}
} // namespace
} // namespace quarn
