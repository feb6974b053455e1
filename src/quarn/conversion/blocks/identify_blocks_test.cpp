/*
 * Tests identify_blocks on rows of unit cells, and then add_block_boundaries_as_surfaces_in_model.
 * Row builds a line of cells along x with one surface per distinct face. Its helpers return the
 * wall between two cells and the outer faces of a range of cells, which tests pass to
 * add_hexahedral_block or remove to change the volumes. identify runs the step and checks the
 * mapping contract between a snapshot taken before and the model after. The tests cover blocks
 * that are kept, split with their meshes, merged, refused when cut and merged at once, and blocks
 * without meshes.
 */
#include <quarn/conversion/blocks/identify_blocks.h>

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include <quarn/conversion/blocks/block_boundaries_as_surfaces.h>
#include <quarn/conversion/blocks/block_mapping_identifier.h>
#include <quarn/conversion/blocks/build_blocks.h>
#include <quarn/conversion/blocks/determine_blocks.h>
#include <quarn/conversion/blocks/testing/box_models.h>
#include <quarn/conversion/blocks/testing/expect_conversion_error.h>
#include <quarn/conversion/common/quarn_conversion_exception.h>
#include <quarn/conversion/testing/mapping_contract.h>
#include <quarn/mesh/attribute_variable.h>
#include <quarn/mesh/solid_mesh.h>

namespace quarn {
namespace {
using testing::BoxModel;
using testing::sorted;
using Cells = std::vector<std::array<double, 3>>;

const ComponentType BLOCK{"Block"};

// A row of unit cells along x, from x = 0, with one surface per distinct
// face.
struct Row : BoxModel {
    explicit Row(index_t nb_cells) {
        for (index_t c = 0; c < nb_cells; ++c) {
            // Cell c has its lowest corner at (c, 0, 0), so neighbouring cells share the square at
            // x = c + 1.
            cells.push_back({double(c), 0, 0});
        }
        faces = add_cell_faces(cells);
    }

    // Returns the surface between cells x - 1 and x.
    uuid wall(double x) {
        // face looks up the surface made of this polygon. The wall at x is the unit square in the
        // plane x, shared by cells x - 1 and x.
        return face({vertex(Point<3>({x, 0, 0})), vertex(Point<3>({x, 1, 0})),
                     vertex(Point<3>({x, 1, 1})), vertex(Point<3>({x, 0, 1}))});
    }

    // Returns the faces of the cells [first, last) but the walls between
    // two of them, in cell then face order.
    std::vector<uuid> outer_faces(index_t first, index_t last) {
        std::vector<uuid> inner_walls;
        // Only the walls strictly between first and last are inner walls. For the range [0, 2),
        // that is wall(1) alone.
        for (auto x = first + 1; x < last; ++x) {
            inner_walls.push_back(wall(x));
        }
        std::vector<uuid> result;
        for (auto c = first; c < last; ++c) {
            for (const auto& polygon :
                 box_faces(cells[c], unit_high(cells[c]))) {
                const auto id = face(polygon);
                if (std::find(inner_walls.begin(), inner_walls.end(), id) ==
                    inner_walls.end()) {
                    // Each inner wall appears in two cells and is skipped both times. For [0, 2),
                    // 12 faces minus 2 leaves 10, the boundary count checked in the merge test.
                    result.push_back(id);
                }
            }
        }
        return result;
    }

    Cells cells_of(index_t first, index_t last) const {
        // Half-open range of cells, matching outer_faces.
        return Cells(cells.begin() + first, cells.begin() + last);
    }

    Cells cells;
    std::vector<uuid> faces;
};

// Runs identify_blocks and checks the mapping contract on the result.
BRepMappings identify(BoxModel& model) {
    // The snapshot is taken before the step, so the contract compares the model before and after
    // it.
    const auto snapshot = testing::snapshot_model(model.brep);
    BRepMappings mappings;
    internal::identify_blocks(model.brep, model.builder, mappings);
    testing::expect_step_mapping_contract(snapshot, model.brep, mappings);
    return mappings;
}

const std::vector<uuid>& listed(const ComponentsPerType& lists) {
    static const std::vector<uuid> none;
    const auto it = lists.find(BLOCK);
    // Returns a shared empty list when there is no Block entry, so callers can compare without
    // checking whether the entry exists.
    return it == lists.end() ? none : it->second;
}

TEST(IdentifyBlocks, UnchangedSurfacesKeepEveryBlock) {
    Row row{2};
    row.add_border_lines();
    // Block A covers cell 0 and block B covers cell 1, each meshed with one hexahedron and bounded
    // by its own six faces, wall(1) included.
    const auto left = row.add_hexahedral_block(row.cells_of(0, 1),
                                               row.outer_faces(0, 1), "A");
    const auto right = row.add_hexahedral_block(row.cells_of(1, 2),
                                                row.outer_faces(1, 2), "B");
    // A closed volume that had no block gets none.
    row.add_surface(row.box_faces({5, 5, 5}, {6, 6, 6}));

    const auto mappings = identify(row);
    // Both blocks are recorded as unchanged, in model block order.
    EXPECT_EQ(listed(mappings.unchanged_components),
              (std::vector<uuid>{left, right}));
    // The Block entry exists but is empty, because no block was replaced.
    EXPECT_TRUE(mappings.components.at(BLOCK).empty());
    EXPECT_EQ(row.brep.nb_blocks(), 2u);
    EXPECT_EQ(row.brep.block(left).mesh().nb_polyhedra(), 1u);
    EXPECT_EQ(row.brep.block(left).name(), "A");
}

TEST(IdentifyBlocks, ModelWithoutBlocksIsLeftAsItIs) {
    Row row{1};
    row.add_border_lines();
    // With no block, identify_blocks returns before determine_blocks runs, so nothing is listed.
    const auto mappings = identify(row);
    EXPECT_EQ(row.brep.nb_blocks(), 0u);
    EXPECT_TRUE(listed(mappings.unchanged_components).empty());
}

TEST(IdentifyBlocks, KeptBlockTakesTheRelationsOfItsVolume) {
    // A free corner now lies inside the block.
    Row row{1};
    row.add_border_lines();
    const auto block =
        row.add_hexahedral_block(row.cells, row.outer_faces(0, 1));
    const auto corner =
        testing::add_corner(row.brep, row.builder, row.points,
                            row.vertex(Point<3>({0.5, 0.5, 0.5})));
    const auto mappings = identify(row);
    EXPECT_EQ(listed(mappings.unchanged_components), std::vector<uuid>{block});
    // The kept block gains the corner as internal, following its new definition.
    EXPECT_TRUE(row.brep.is_internal(corner, block));
}

TEST(IdentifyBlocks, BlockCutByANewWallIsSplitWithItsMesh) {
    // The old block fills both cells; the wall between them is new.
    Row row{2};
    row.add_border_lines();
    // The block's boundary omits wall(1), yet Row made that wall a surface, so determine_blocks
    // now finds two volumes there.
    const auto old_block =
        row.add_hexahedral_block(row.cells, row.outer_faces(0, 2), "old");
    const auto& collection =
        row.brep.surface_collection(row.builder.add_surface_collection());
    row.builder.add_item_in_collection(row.brep.block(old_block).component_id(),
                                       collection.component_id());
    // The collection membership and the inactive flag must reach both new blocks.
    row.builder.set_block_active(old_block, false);
    // A vertex no hexahedron uses goes with the old block, said so.
    const auto unused = row.builder.block_mesh_builder(old_block)->create_point(
        Point<3>({0.5, 0.5, 0.5}));

    const auto mappings = identify(row);
    // The unused vertex follows neither hexahedron and is recorded as deleted.
    EXPECT_TRUE(mappings.mesh_vertices.blocks.is_deleted({old_block, unused}));
    EXPECT_FALSE(row.brep.has_block(old_block));
    ASSERT_EQ(row.brep.nb_blocks(), 2u);
    const auto& outputs = mappings.components.at(BLOCK).in2out(old_block);
    ASSERT_EQ(outputs.size(), 2u);
    for (index_t c = 0; c < 2; ++c) {
        SCOPED_TRACE(c);
        const auto& block = row.brep.block(outputs[c]);
        EXPECT_EQ(block.name(), "old");
        EXPECT_FALSE(block.is_active());
        EXPECT_TRUE(row.brep.is_item(block.id(), collection.id()));
        // Each new block takes only the hexahedron of its own cell, together with that
        // hexahedron's eight vertices.
        ASSERT_EQ(block.mesh().nb_polyhedra(), 1u) << "one cell each";
        EXPECT_EQ(block.mesh().nb_vertices(), 8u) << "isolated ones dropped";
        // The hexahedron kept is the one of the cell the block bounds.
        const auto cell =
            block.mesh().polyhedron_barycenter(0).value(0) < 1 ? 0u : 1u;
        std::vector<uuid> boundaries;
        for (const auto& surface : row.brep.boundaries(block)) {
            boundaries.push_back(surface.id());
        }
        EXPECT_EQ(sorted(boundaries), sorted(row.outer_faces(cell, cell + 1)));
    }
    EXPECT_EQ(mappings.mesh_elements.blocks.size_in(), 2u);
    // The old block had 2 hexahedra and 13 vertices: 12 cell corners plus the unused one.
    EXPECT_EQ(mappings.mesh_vertices.blocks.size_in(), 13u);
}

TEST(IdentifyBlocks, BlocksLosingTheirWallAreMergedWithTheirMeshes) {
    Row row{2};
    const auto first = row.add_hexahedral_block(row.cells_of(0, 1),
                                                row.outer_faces(0, 1), "A");
    const auto second = row.add_hexahedral_block(row.cells_of(1, 2),
                                                 row.outer_faces(1, 2), "B");
    // Removing the wall merges the two cells into one volume.
    row.remove_surface(row.wall(1));
    row.add_border_lines();

    const auto mappings = identify(row);
    ASSERT_EQ(row.brep.nb_blocks(), 1u);
    const auto& merged = row.brep.blocks()[0];
    EXPECT_EQ(merged.name(), "A_B") << "in the order of the old blocks";
    const auto& blocks = mappings.components.at(BLOCK);
    EXPECT_EQ(blocks.in2out(first).front(), merged.id());
    EXPECT_EQ(blocks.in2out(second).front(), merged.id());
    EXPECT_EQ(merged.mesh().nb_polyhedra(), 2u);
    // 8 + 8 vertices, minus the 4 of the wall shared by both hexahedra, gives 12.
    EXPECT_EQ(merged.mesh().nb_vertices(), 12u) << "wall vertices joined";
    // The two hexahedra are adjacent again through the wall.
    index_t nb_inner_facets = 0;
    // Only one of hexahedron 0's six facets, the wall, is shared with hexahedron 1.
    for (index_t f = 0; f < 6; ++f) {
        nb_inner_facets += !merged.mesh().is_polyhedron_facet_on_border(
            {0, static_cast<local_index_t>(f)});
    }
    EXPECT_EQ(nb_inner_facets, 1u);
    EXPECT_EQ(row.brep.boundaries(merged).size(), 10u);
}

TEST(IdentifyBlocks, BlockBothCutAndMergedIsRefused) {
    // Old blocks: A on cell 0, B on cells 1 and 2. The wall at x = 1 is
    // gone and one at x = 2 is new: B would be cut while merged with A.
    Row row{3};
    // Taken before wall(1) is removed, so B's faces include wall(1) but not wall(2). Row made
    // wall(2) a surface, which is therefore new to B.
    const auto b_faces = row.outer_faces(1, 3);
    row.add_hexahedral_block(row.cells_of(0, 1), row.outer_faces(0, 1));
    row.add_hexahedral_block(row.cells_of(1, 3), b_faces);
    row.remove_surface(row.wall(1));
    row.add_border_lines();
    BRepMappings mappings;
    testing::expect_conversion_error(
        [&] { internal::identify_blocks(row.brep, row.builder, mappings); },
        ExceptionKind::BROKEN_EXPECTATION,
        "[BRepBlockBuilder::transfer_block_meshes] Mapping configuration not "
        "managed.");
    // The mapping is checked before any block is added or removed, so both old blocks are still
    // there.
    EXPECT_EQ(row.brep.nb_blocks(), 2u) << "refused before any change";
}

TEST(IdentifyBlocks, MeshlessBlocksGiveTheirAttributeDefinitions) {
    // Cut and merge of blocks without polyhedra: only attribute
    // definitions follow.
    for (const bool cut : {true, false}) {
        SCOPED_TRACE(cut ? "cut" : "merge");
        Row row{2};
        std::vector<uuid> olds;
        if (cut) {
            // An empty cell list gives blocks without polyhedra, which check_mesh_configurations
            // skips.
            olds.push_back(row.add_hexahedral_block({}, row.outer_faces(0, 2)));
        } else {
            olds.push_back(row.add_hexahedral_block({}, row.outer_faces(0, 1)));
            olds.push_back(row.add_hexahedral_block({}, row.outer_faces(1, 2)));
            row.remove_surface(row.wall(1));
        }
        row.add_border_lines();
        // Only the first old block gets the attribute. In the merge case, the one new block must
        // still carry it.
        row.brep.block(olds[0])
            .mesh()
            .vertex_attribute_manager()
            .find_or_create_attribute<VariableAttribute, double>("weight", 1.);
        identify(row);
        ASSERT_EQ(row.brep.nb_blocks(), cut ? 2u : 1u);
        for (const auto& block : row.brep.blocks()) {
            // There are no polyhedra to share out, yet every new block receives the attribute
            // definition.
            EXPECT_EQ(block.mesh().nb_polyhedra(), 0u);
            EXPECT_TRUE(
                block.mesh().vertex_attribute_manager().attribute_exists(
                    "weight"));
        }
    }
}

TEST(BlockBoundariesAsSurfaces, UncoveredBorderFacetsBecomeOneSurfacePerBlock) {
    BoxModel model;
    // Two adjacent hexahedra with no surfaces, whose 12 facets include 2 joined through their
    // shared square.
    const auto hexahedra =
        model.add_hexahedral_block({{0, 0, 0}, {1, 0, 0}}, {});
    const std::vector<Point<3>> corners{
        Point<3>({5, 0, 0}), Point<3>({6, 0, 0}), Point<3>({5, 1, 0}),
        Point<3>({5, 0, 1})};
    std::vector<index_t> tetrahedron;
    for (const auto& point : corners) {
        tetrahedron.push_back(model.vertex(point));
    }
    testing::add_tetrahedral_block(
        model.brep, model.builder, model.points,
        {{tetrahedron[0], tetrahedron[1], tetrahedron[2], tetrahedron[3]}});
    // One face of the tetrahedron is already a surface.
    const auto covered =
        model.add_surface({{tetrahedron[0], tetrahedron[2], tetrahedron[1]}});

    internal::add_block_boundaries_as_surfaces_in_model(model.brep,
                                                        model.builder);
    // The covered surface plus one new surface per block makes three.
    ASSERT_EQ(model.brep.nb_surfaces(), 3u);
    const auto& of_hexahedra = model.brep.surfaces()[1];
    // The 12 facets of the two hexahedra, minus the 2 where they join, leave 10.
    EXPECT_EQ(of_hexahedra.mesh().nb_polygons(), 10u) << "all facets";
    EXPECT_EQ(of_hexahedra.mesh().nb_vertices(), 12u) << "shared vertices";
    EXPECT_EQ(of_hexahedra.mesh().type_name().get(), "PolygonalSurface3D");
    const auto& of_tetrahedron = model.brep.surfaces()[2];
    // Four faces of the tetrahedron, minus the covered one, leave three.
    EXPECT_EQ(of_tetrahedron.mesh().nb_polygons(), 3u) << "one is covered";
    EXPECT_EQ(of_tetrahedron.mesh().type_name().get(), "TriangulatedSurface3D");
    // Every vertex of the new surface is tied to the unique vertex at the same point.
    for (index_t v = 0; v < of_hexahedra.mesh().nb_vertices(); ++v) {
        const auto u =
            model.brep.unique_vertex({of_hexahedra.component_id(), v});
        ASSERT_NE(u, NO_ID);
        EXPECT_EQ(model.points[u], of_hexahedra.mesh().point(v));
    }
    (void)hexahedra;
    (void)covered;

    // Every border facet is covered now: no empty surface is added.
    internal::add_block_boundaries_as_surfaces_in_model(model.brep,
                                                        model.builder);
    // A second call finds no uncovered facet and adds nothing.
    EXPECT_EQ(model.brep.nb_surfaces(), 3u);
}
} // namespace
} // namespace quarn
