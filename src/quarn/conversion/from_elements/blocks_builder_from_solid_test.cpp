/*
 * Tests BlocksBuilderFromSolid on a grid of two cells along x, built once with tetrahedra and once
 * with hexahedra. Helpers put attributes on the solid, cut its adjacency on the plane x = 1 and
 * count adjacent facet sides. expect_copies then follows each block polyhedron back to its source
 * polyhedron and compares points, attributes and the place table. An intact solid must give one
 * block, a cut solid two, and an empty solid none.
 */
#include <quarn/conversion/from_elements/blocks_builder_from_solid.h>

#include <gtest/gtest.h>

#include <quarn/mesh/attribute_variable.h>
#include <quarn/mesh/testing/solid_grids.h>
#include <quarn/model/brep.h>

namespace quarn {
namespace {
using testing::GridSize;

// Puts a polyhedron attribute (its index times 10) and a vertex attribute
// (its index) on the solid.
void add_attributes(const SolidMesh<3>& solid) {
    // Each polyhedron gets its own value (polyhedron 3 holds 30), so a copied value shows which
    // solid polyhedron a block polyhedron came from.
    auto polyhedra =
        solid.polyhedron_attribute_manager()
            .find_or_create_attribute<VariableAttribute, double>("region", 0);
    for (index_t p = 0; p < solid.nb_polyhedra(); ++p) {
        polyhedra->set_value(p, 10. * p);
    }
    // Each vertex stores its own index, so in a block mesh this attribute names the solid vertex
    // it was copied from.
    auto vertices =
        solid.vertex_attribute_manager()
            .find_or_create_attribute<VariableAttribute, index_t>("id", NO_ID);
    for (index_t v = 0; v < solid.nb_vertices(); ++v) {
        vertices->set_value(v, v);
    }
}

// Cuts the adjacency across the plane x = 1.
void cut_at_x1(SolidMesh<3>& solid) {
    // Every polyhedron is visited, so both sides of a facet on the plane lose their adjacency, not
    // just one side.
    auto builder = SolidMeshBuilder<3>::create(solid);
    for (index_t p = 0; p < solid.nb_polyhedra(); ++p) {
        for (local_index_t f = 0; f < solid.nb_polyhedron_facets(p); ++f) {
            bool on_plane = true;
            for (const auto v : solid.polyhedron_facet_vertices({p, f})) {
                // The coordinates are compared exactly, so this relies on the grid's points lying
                // exactly on x = 1; a facet counts only when all its vertices do.
                on_plane = on_plane && solid.point(v).value(0) == 1.;
            }
            if (on_plane) {
                builder->unset_polyhedron_adjacent({p, f});
            }
        }
    }
}

// Counts facet sides that have a neighbour; a facet shared by two adjacent polyhedra counts once
// from each side.
index_t nb_adjacencies(const SolidMesh<3>& mesh) {
    index_t count = 0;
    for (index_t p = 0; p < mesh.nb_polyhedra(); ++p) {
        for (local_index_t f = 0; f < mesh.nb_polyhedron_facets(p); ++f) {
            count += mesh.polyhedron_adjacent({p, f}) ? 1 : 0;
        }
    }
    return count;
}

// Checks that every block polyhedron has the points and attributes of its
// solid polyhedron, and that the place table agrees with the blocks.
void expect_copies(const BRep& brep, const SolidMesh<3>& solid,
                   const internal::SolidBlocks& blocks) {
    const auto region =
        solid.polyhedron_attribute_manager().find_attribute<double>("region");
    for (index_t b = 0; b < blocks.blocks.size(); ++b) {
        const auto& block = blocks.blocks[b];
        const auto& mesh = brep.block(block.id).mesh();
        ASSERT_EQ(mesh.nb_polyhedra(), block.solid_polyhedra.size());
        ASSERT_EQ(mesh.nb_vertices(), block.solid_vertices.size());
        const auto block_region =
            mesh.polyhedron_attribute_manager().find_attribute<double>(
                "region");
        const auto block_id =
            mesh.vertex_attribute_manager().find_attribute<index_t>("id");
        // Walks the block polyhedra in order and checks that the place table points back to each
        // one and that the attribute was carried over.
        for (index_t p = 0; p < mesh.nb_polyhedra(); ++p) {
            const auto source = block.solid_polyhedra[p];
            EXPECT_EQ(blocks.places[source].block, b);
            EXPECT_EQ(blocks.places[source].polyhedron, p);
            EXPECT_EQ(block_region->value(p), region->value(source));
            const auto vertices = mesh.polyhedron_vertices(p);
            const auto solid_vertices = solid.polyhedron_vertices(source);
            ASSERT_EQ(vertices.size(), solid_vertices.size());
            // Local vertex k of the block polyhedron must map through solid_vertices to local
            // vertex k of the source, which proves that vertex order inside a polyhedron is kept.
            for (index_t k = 0; k < vertices.size(); ++k) {
                EXPECT_EQ(block.solid_vertices[vertices[k]], solid_vertices[k]);
                EXPECT_EQ(mesh.point(vertices[k]),
                          solid.point(solid_vertices[k]));
                // The copied "id" attribute must agree with the solid_vertices table.
                EXPECT_EQ(block_id->value(vertices[k]), solid_vertices[k]);
            }
        }
    }
}

TEST(BlocksBuilderFromSolid, ConnectedSolidGivesOneBlock) {
    // Each case runs on both element kinds; SCOPED_TRACE tags any failure with the kind that
    // produced it.
    for (const bool tetrahedral : {true, false}) {
        SCOPED_TRACE(tetrahedral ? "tetrahedra" : "hexahedra");
        const GridSize size{2, 1, 1};
        const std::unique_ptr<SolidMesh<3>> solid =
            tetrahedral
                ? std::unique_ptr<SolidMesh<3>>{testing::kuhn_grid(size)}
                : testing::hexahedron_grid(size);
        add_attributes(*solid);
        BRep brep;
        const auto blocks =
            internal::BlocksBuilderFromSolid{brep, *solid}.build_blocks_step();
        ASSERT_EQ(brep.nb_blocks(), 1u);
        ASSERT_EQ(blocks.blocks.size(), 1u);
        const auto& mesh = brep.block(blocks.blocks[0].id).mesh();
        // The block mesh must use the solid's implementation, and with adjacency intact every
        // vertex and every adjacent side lands in the single block.
        EXPECT_EQ(mesh.impl_name(), solid->impl_name());
        EXPECT_EQ(mesh.nb_vertices(), solid->nb_vertices());
        EXPECT_EQ(nb_adjacencies(mesh), nb_adjacencies(*solid));
        expect_copies(brep, *solid, blocks);
    }
}

TEST(BlocksBuilderFromSolid, CutSolidGivesOneBlockPerSide) {
    for (const bool tetrahedral : {true, false}) {
        SCOPED_TRACE(tetrahedral ? "tetrahedra" : "hexahedra");
        const GridSize size{2, 1, 1};
        const std::unique_ptr<SolidMesh<3>> solid =
            tetrahedral
                ? std::unique_ptr<SolidMesh<3>>{testing::kuhn_grid(size)}
                : testing::hexahedron_grid(size);
        add_attributes(*solid);
        // Adjacency is cut before the builder runs, because the builder groups polyhedra only
        // through adjacency.
        cut_at_x1(*solid);
        BRep brep;
        const auto blocks =
            internal::BlocksBuilderFromSolid{brep, *solid}.build_blocks_step();
        ASSERT_EQ(blocks.blocks.size(), 2u);
        // Each cube keeps its 8 corners: the 4 of the cut face exist once
        // in each block mesh.
        index_t adjacencies = 0;
        for (const auto& block : blocks.blocks) {
            const auto& mesh = brep.block(block.id).mesh();
            EXPECT_EQ(mesh.nb_vertices(), 8u);
            adjacencies += nb_adjacencies(mesh);
        }
        // The cut already removed the adjacency across x = 1, so the blocks together must keep
        // exactly the adjacency left in the solid.
        EXPECT_EQ(adjacencies, nb_adjacencies(*solid));
        // Groups come by smallest polyhedron: polyhedron 0 is in block 0.
        EXPECT_EQ(blocks.places[0].block, 0u);
        expect_copies(brep, *solid, blocks);
    }
}

// A solid with no polyhedron forms no group, so neither blocks nor BRep blocks are created.
TEST(BlocksBuilderFromSolid, EmptySolidGivesNoBlock) {
    const auto solid = TetrahedralSolid<3>::create();
    BRep brep;
    const auto blocks =
        internal::BlocksBuilderFromSolid{brep, *solid}.build_blocks_step();
    EXPECT_TRUE(blocks.blocks.empty());
    EXPECT_EQ(brep.nb_blocks(), 0u);
}
} // namespace
} // namespace quarn
