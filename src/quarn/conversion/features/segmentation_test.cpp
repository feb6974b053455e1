#include <quarn/conversion/features/segmentation.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <quarn/basic/log_capture.h>
#include <quarn/conversion/features/detail/feature_collections.h>
#include <quarn/conversion/from_elements/solid_elements_conversion.h>
#include <quarn/conversion/testing/mapping_contract.h>
#include <quarn/mesh/attribute_manager.h>
#include <quarn/mesh/testing/solid_grids.h>
#include <quarn/model/brep_builder.h>

namespace quarn {
namespace {
TEST(Segmentation, SegmentCountFollowsBlockSizeAndThreads) {
    struct Case {
        index_t nb_polyhedra;
        index_t nb_threads;
        index_t expected;
    };
    for (const auto& [n, h, expected] : {
             // Fewer than 8 per thread: tenths.
             Case{63, 8, 6},
             Case{15, 8, 1},
             Case{0, 2, 0},
             // 100000 / (10 x (100000 / 64)) = 100000 / 15620.
             Case{100000, 8, 6},
             // Capped divisor: 10 x 2048.
             Case{1000000, 2, 48},
             Case{4000000000u, 1, 195312},
             // Just above 8 per thread the divisor is 10 again.
             Case{16, 2, 1},
             Case{31, 2, 3},
             Case{32, 2, 1},
             // No thread reported counts as one.
             Case{20, 0, 1},
         }) {
        SCOPED_TRACE(std::to_string(n) + " polyhedra on " + std::to_string(h) +
                     " threads");
        EXPECT_EQ(internal::segment_count(n, h), expected);
    }
}

// A BRep of one block made of the Kuhn tetrahedra of a grid, with its
// boundary surfaces, lines and corners.
BRep grid_brep(const testing::GridSize& size) {
    auto solid = testing::kuhn_grid(size);
    auto brep =
        std::move(convert_solid_elements_into_brep(*solid, {}, {}, {}).model);
    EXPECT_EQ(brep.nb_blocks(), 1u);
    return brep;
}

std::vector<index_t> counts(const BRep& brep) {
    return {brep.nb_corners(), brep.nb_lines(), brep.nb_surfaces(),
            brep.nb_blocks()};
}

index_t nb_named_collections(const BRep& brep, std::string_view name) {
    index_t count = 0;
    const auto count_in = [&count, name](const auto& range) {
        for (const auto& collection : range) {
            count += collection.name() == name ? 1 : 0;
        }
    };
    count_in(brep.corner_collections());
    count_in(brep.line_collections());
    count_in(brep.surface_collections());
    return count;
}

template <typename Operation>
BRepMappings checked(BRep& brep, const Operation& operation) {
    const auto snapshot = testing::snapshot_model(brep);
    auto mappings = operation(brep);
    testing::expect_mapping_contract(snapshot, brep, mappings);
    return mappings;
}

TEST(Segmentation, BlockGridIsSegmentedAndMergedBack) {
    // 24 tetrahedra on 2 threads: two segments.
    auto brep = grid_brep({2, 2, 1});
    const auto initial = counts(brep);
    ASSERT_EQ(initial[2], 1u);
    const auto boundary = brep.surfaces()[0].id();
    const auto added = checked(brep, [](BRep& model) {
        return internal::add_brep_segmentation(model, 2);
    });

    ASSERT_EQ(brep.nb_blocks(), 2u);
    index_t nb_polyhedra = 0;
    std::vector<index_t> segments;
    for (const auto& block : brep.blocks()) {
        const auto& mesh = block.mesh();
        nb_polyhedra += mesh.nb_polyhedra();
        // Each block is one segment, all its polyhedra tagged alike.
        const auto segment =
            mesh.polyhedron_attribute_manager().find_attribute<index_t>(
                SEGMENTATION_ID_NAME);
        for (index_t p = 0; p < mesh.nb_polyhedra(); ++p) {
            EXPECT_EQ(segment->value(p), segment->value(0));
        }
        segments.push_back(segment->value(0));
    }
    EXPECT_EQ(nb_polyhedra, 24u);
    EXPECT_NE(segments[0], segments[1]);
    // The cut between the segments is the only new surface; both blocks
    // are bounded by it.
    ASSERT_EQ(brep.nb_surface_collections(), 1u);
    const auto& cut = brep.surface_collections()[0];
    EXPECT_EQ(cut.name(), SEGMENTATION_COLLECTION_NAME);
    const auto cut_surfaces = brep.surface_collection_items(cut);
    ASSERT_FALSE(cut_surfaces.empty());
    for (const auto& surface : cut_surfaces) {
        EXPECT_EQ(brep.nb_incidences(surface.id()), 2u);
    }
    const auto& added_surfaces =
        added.added_components.at(ComponentType{"Surface"});
    EXPECT_EQ(added_surfaces.size(), cut_surfaces.size());
    // The boundary surface is cut where the segments meet it, one piece
    // per block, each piece mapped from it rather than added.
    const auto pieces =
        added.components.at(ComponentType{"Surface"}).in2out(boundary);
    EXPECT_EQ(pieces.size(), 2u);
    EXPECT_EQ(brep.nb_surfaces(), pieces.size() + cut_surfaces.size());
    for (const auto& piece : pieces) {
        EXPECT_EQ(brep.nb_incidences(piece), 1u);
    }
    // The cut meets the boundary along new lines: they are collected too.
    ASSERT_EQ(brep.nb_line_collections(), 1u);
    EXPECT_EQ(brep.nb_lines(),
              initial[1] + brep.nb_items(brep.line_collections()[0].id()));

    const auto removed = checked(
        brep, [](BRep& model) { return remove_brep_segmentation(model); });
    EXPECT_EQ(counts(brep), initial);
    EXPECT_EQ(nb_named_collections(brep, SEGMENTATION_COLLECTION_NAME), 0u);
    const auto& block = brep.blocks()[0];
    EXPECT_EQ(block.mesh().nb_polyhedra(), 24u);
    EXPECT_TRUE(block.mesh().polyhedron_attribute_manager().attribute_exists(
        SEGMENTATION_ID_NAME));
    EXPECT_EQ(removed.removed_components.at(ComponentType{"Surface"}).size(),
              cut_surfaces.size());
}

TEST(Segmentation, SegmentsInsideTheBlockAreMergedBackToo) {
    // 1296 tetrahedra cut for 40 threads: 32 segments of about 40
    // tetrahedra, one of them inside the grid, bounded by cuts only.
    auto brep = grid_brep({6, 6, 6});
    const auto initial = counts(brep);
    checked(brep, [](BRep& model) {
        return internal::add_brep_segmentation(model, 40);
    });
    const auto& cuts = brep.surface_collections()[0];
    std::vector<uuid> segments;
    index_t nb_inner = 0;
    for (const auto& block : brep.blocks()) {
        segments.push_back(block.id());
        bool inner = true;
        for (const auto& surface : brep.boundaries(block)) {
            inner = inner && brep.is_item(surface.id(), cuts.id());
        }
        nb_inner += inner ? 1 : 0;
    }
    ASSERT_EQ(segments.size(), 32u);
    ASSERT_GT(nb_inner, 0u) << "the fixture needs a segment inside";

    const auto removed = checked(
        brep, [](BRep& model) { return remove_brep_segmentation(model); });
    EXPECT_EQ(counts(brep), initial);
    const auto& block = brep.blocks()[0];
    EXPECT_EQ(block.mesh().nb_polyhedra(), 1296u) << "no polyhedron lost";
    const auto& blocks = removed.components.at(ComponentType{"Block"});
    for (const auto& segment : segments) {
        const auto& outputs = blocks.in2out(segment);
        EXPECT_EQ(std::vector<uuid>(outputs.begin(), outputs.end()),
                  std::vector<uuid>{block.id()});
    }
    EXPECT_EQ(removed.mesh_elements.blocks.size_out(), 1296u)
        << "every polyhedron of the block comes from a segment";
}

TEST(Segmentation, ManySmallSegmentsKeepEveryPolyhedronOnce) {
    // 384 unit-cube sixths cut for 24 threads: 19 segments of about 20
    // tetrahedra, small enough for a segment to be scattered in pieces or
    // to meet another one along a single edge.
    auto brep = grid_brep({4, 4, 4});
    const auto initial = brep.blocks()[0].id();
    const auto initial_mesh = brep.blocks()[0].mesh().clone();
    ASSERT_EQ(internal::segment_count(384, 24), 19u);
    const auto added = checked(brep, [](BRep& model) {
        return internal::add_brep_segmentation(model, 24);
    });

    // Segments in one piece each, one block each.
    EXPECT_EQ(brep.nb_blocks(), 19u);
    std::vector<index_t> blocks_per_segment(19, 0);
    for (const auto& block : brep.blocks()) {
        const auto& mesh = block.mesh();
        const auto segment =
            mesh.polyhedron_attribute_manager().find_attribute<index_t>(
                SEGMENTATION_ID_NAME);
        ASSERT_GT(mesh.nb_polyhedra(), 0u);
        ASSERT_LT(segment->value(0), 19u);
        ++blocks_per_segment[segment->value(0)];
        for (index_t p = 1; p < mesh.nb_polyhedra(); ++p) {
            EXPECT_EQ(segment->value(p), segment->value(0));
        }
    }
    EXPECT_EQ(blocks_per_segment, std::vector<index_t>(19, 1));

    // A line of one edge inside a cut surface is split at its middle with
    // the tetrahedra around it, so a polyhedron may end in several halves;
    // but every block polyhedron comes from exactly one initial one, and
    // the pieces of each fill it exactly: nothing lost, nothing twice.
    const auto& elements = added.mesh_elements.blocks;
    std::vector<double> filled(384, 0.);
    for (const auto& block : brep.blocks()) {
        for (index_t p = 0; p < block.mesh().nb_polyhedra(); ++p) {
            const MeshElement output{block.id(), p};
            ASSERT_TRUE(elements.has_mapping_output(output));
            const auto& inputs = elements.out2in(output);
            ASSERT_EQ(inputs.size(), 1u);
            ASSERT_EQ(inputs.front().component_id, initial);
            filled[inputs.front().element] += block.mesh().polyhedron_volume(p);
        }
    }
    for (index_t p = 0; p < 384; ++p) {
        SCOPED_TRACE("polyhedron " + std::to_string(p));
        EXPECT_NEAR(filled[p], initial_mesh->polyhedron_volume(p), 1e-9);
    }
}

TEST(Segmentation, BlockTooSmallToSegmentIsLeftAlone) {
    // 6 tetrahedra: 6 / 10 segments.
    auto brep = grid_brep({1, 1, 1});
    const auto initial = counts(brep);
    LogCapture capture{Logger::Level::debug};
    const auto mappings = checked(brep, [](BRep& model) {
        return internal::add_brep_segmentation(model, 2);
    });
    EXPECT_TRUE(capture.contains(Logger::Level::debug, "nb_segmentations = 0"));
    EXPECT_EQ(counts(brep), initial);
    EXPECT_EQ(nb_named_collections(brep, SEGMENTATION_COLLECTION_NAME), 0u);
    EXPECT_FALSE(
        brep.blocks()[0].mesh().polyhedron_attribute_manager().attribute_exists(
            SEGMENTATION_ID_NAME));
    for (const auto* type : {"Corner", "Line", "Surface"}) {
        const auto it = mappings.added_components.find(ComponentType{type});
        EXPECT_TRUE(it == mappings.added_components.end() || it->second.empty())
            << type;
    }

    // Removal without segmentation still rebuilds, and keeps collections of
    // other names.
    BRepBuilder builder{brep};
    const auto other = internal::add_named_collection<BRep>(
        builder, ComponentType{"Surface"}, "segmentation");
    capture.clear();
    checked(brep, [](BRep& model) { return remove_brep_segmentation(model); });
    EXPECT_TRUE(capture.contains(Logger::Level::debug, "brep.nb_blocks() = 1"));
    EXPECT_EQ(counts(brep), initial);
    EXPECT_TRUE(brep.has_surface_collection(other));
}
} // namespace
} // namespace quarn
