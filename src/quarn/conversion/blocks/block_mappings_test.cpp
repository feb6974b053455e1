/*
 * Tests two things: building a model's component mapping from element mappings, and the three ways
 * of deriving the "Block" entry of a BRep mapping from its "Surface" entry. Topology builds BReps
 * whose blocks exist only through surface-block boundary relationships. SplitSurfaces and RowOfTwo
 * pair an input and an output Topology with a surface mapping. Each block test runs every entry of
 * all_cases on a fresh fixture and mapping, because a case adds to the mapping it is given.
 * Expectations differ per case where the bijective and surjective searches from the input model
 * and the multivaluate search back from the output model disagree.
 */
#include <quarn/conversion/blocks/breps_block_mapping.h>
#include <quarn/conversion/blocks/model_component_mapping.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <quarn/basic/testing/expect_exception.h>
#include <quarn/conversion/blocks/testing/expect_conversion_error.h>
#include <quarn/conversion/common/quarn_conversion_exception.h>
#include <quarn/mesh/edged_curve_builder.h>
#include <quarn/mesh/solid_mesh_builder.h>
#include <quarn/mesh/surface_mesh_builder.h>
#include <quarn/model/brep.h>
#include <quarn/model/brep_builder.h>
#include <quarn/model/section.h>
#include <quarn/model/section_builder.h>

namespace quarn {
namespace {
using ComponentMapping = ModelMapping<GenericMapping<uuid>>;

// Keys of the component mapping entries; the "Block" entry is the one the block cases add.
const ComponentType CORNER{"Corner"};
const ComponentType LINE{"Line"};
const ComponentType SURFACE{"Surface"};
const ComponentType BLOCK{"Block"};

// Copies any iterable range into a vector, keeping its order, so EXPECT_EQ can compare and print
// it.
template <typename List>
std::vector<uuid> ids(const List& list) {
    return std::vector<uuid>(list.begin(), list.end());
}

// Gives `count` polygons (triangles on three fresh vertices) to a surface.
void add_triangles(BRepBuilder& builder, const uuid& surface, index_t count) {
    // Each triangle gets its own three new vertices, so no two polygons share a vertex.
    auto mesh = builder.surface_mesh_builder(surface);
    for (index_t t = 0; t < count; ++t) {
        const auto first = mesh->create_vertices(3);
        mesh->create_polygon({first, first + 1, first + 2});
    }
}

TEST(ModelComponentMapping,
     ComponentsComeFromTheInitialComponentsOfTheirElements) {
    BRep model;
    BRepBuilder builder{model};
    const auto joined = builder.add_surface();
    const auto piece = builder.add_surface();
    add_triangles(builder, joined, 2);
    add_triangles(builder, piece, 1);
    const auto line = builder.add_line();
    builder.line_mesh_builder(line)->create_vertices(2);
    builder.line_mesh_builder(line)->create_edge(0, 1);
    const auto block = builder.add_block();
    {
        auto mesh = builder.block_mesh_builder(block);
        mesh->create_vertices(4);
        mesh->create_polyhedron(std::vector<index_t>{0, 1, 2, 3},
                                {{1, 2, 3}, {0, 3, 2}, {0, 1, 3}, {0, 2, 1}});
    }

    // Initial surface `split` became `piece` and half of `joined`; `other`
    // the other half. The line's edge comes from nothing.
    const uuid split;
    const uuid other;
    const uuid solid;
    // Keys are (component id, element index): joined's element 1 comes from split's elements 0 and
    // 2, and its element 0 comes from other.
    BRepMeshesElementMapping<> elements;
    elements.surfaces.map({split, 0}, {joined, 1});
    elements.surfaces.map({other, 0}, {joined, 0});
    elements.surfaces.map({split, 1}, {piece, 0});
    elements.surfaces.map({split, 2}, {joined, 1});
    elements.blocks.map({solid, 0}, {block, 0});

    auto mapping = build_brep_component_mapping(model, elements);
    const auto& surfaces = mapping.at(SURFACE);
    // Expected {other, split} even though split is mapped first, because joined's element 0 comes
    // from other and its element 1 from split.
    EXPECT_EQ(ids(surfaces.out2in(joined)), (std::vector<uuid>{other, split}))
        << "in the order of the output elements";
    // split reaches joined through two of its elements but appears only once.
    EXPECT_EQ(ids(surfaces.in2out(split)), (std::vector<uuid>{joined, piece}));
    EXPECT_EQ(ids(mapping.at(BLOCK).in2out(solid)), std::vector<uuid>{block});
    EXPECT_TRUE(mapping.at(LINE).empty()) << "present, without the line";
    EXPECT_TRUE(mapping.at(CORNER).empty());
    EXPECT_FALSE(mapping.at(LINE).has_mapping_output(line));

    // A component type holds at most one entry, so a second "Block" emplace must throw; the block
    // cases rely on this when the mapping already has one.
    testing::expect_invalid_input<OpenQuarnModelException>(
        [&] { mapping.emplace(BLOCK, {}); },
        "[ModelMapping::emplace] A mapping with the given ComponentType is "
        "already present, cannot emplace another.");
}

TEST(ModelComponentMapping, SectionGetsCornerLineAndSurfaceEntries) {
    Section model;
    SectionBuilder builder{model};
    const auto line = builder.add_line();
    builder.line_mesh_builder(line)->create_vertices(3);
    builder.line_mesh_builder(line)->create_edge(0, 1);
    builder.line_mesh_builder(line)->create_edge(1, 2);
    const uuid initial;
    ModelMeshesElementMapping<> elements;
    elements.lines.map({initial, 0}, {line, 1});
    const auto mapping = build_model_component_mapping(model, elements);
    // A Section mapping holds exactly the Corner, Line and Surface entries, even empty ones, and
    // has no Block entry.
    EXPECT_EQ(mapping.size(), 3u);
    EXPECT_EQ(ids(mapping.at(LINE).in2out(initial)), std::vector<uuid>{line});
    EXPECT_TRUE(mapping.at(SURFACE).empty());
}

// Blocks known only through their boundary relationships.
struct Topology {
    // The builder works on brep, which is declared before builder and is therefore constructed
    // first.
    Topology() : builder(brep) {}

    std::vector<uuid> add_surfaces(index_t count) {
        std::vector<uuid> result;
        for (index_t s = 0; s < count; ++s) {
            result.push_back(builder.add_surface());
        }
        return result;
    }

    // The block gets no mesh, only one boundary relationship per listed surface, which is what
    // candidate_blocks reads.
    uuid add_block(const std::vector<uuid>& boundaries) {
        const auto& block = brep.block(builder.add_block());
        for (const auto& surface : boundaries) {
            builder.add_surface_block_boundary_relationship(
                brep.surface(surface), block);
        }
        return block.id();
    }

    BRep brep;
    BRepBuilder builder;
};

using BlockMappingCase =
    std::function<void(const BRep&, const BRep&, ComponentMapping&)>;

struct NamedCase {
    const char* name;
    BlockMappingCase run;
};

// Built once; each entry runs one block case on (input, output, mapping), and its name appears in
// SCOPED_TRACE and in the expected error messages.
const std::vector<NamedCase>& all_cases() {
    static const std::vector<NamedCase> cases{
        {"bijective", add_breps_block_mapping_case_bijective},
        {"surjective", add_breps_block_mapping_case_surjective},
        {"multivaluate", add_breps_block_mapping_case_multivaluate}};
    return cases;
}

// Two input blocks sharing surface 5, and the same blocks in the output
// with every surface cut in two; plus an output block around a surface
// that comes from a surface bounding no input block.
struct SplitSurfaces {
    SplitSurfaces() {
        // Surface 5 bounds both input blocks; surface 11 bounds none.
        const auto in = input.add_surfaces(12);
        first = input.add_block({in[0], in[1], in[2], in[3], in[4], in[5]});
        second = input.add_block({in[5], in[6], in[7], in[8], in[9], in[10]});
        std::vector<std::vector<uuid>> halves;
        // Every input surface s maps to its two halves, so each output half maps back to exactly
        // one input surface.
        for (index_t s = 0; s < 12; ++s) {
            halves.push_back(output.add_surfaces(2));
            for (const auto& half : halves.back()) {
                surfaces.map(in[s], half);
            }
        }
        const auto around = [&](index_t from, index_t to) {
            std::vector<uuid> result;
            for (auto s = from; s <= to; ++s) {
                result.insert(result.end(), halves[s].begin(), halves[s].end());
            }
            return result;
        };
        // Traced through candidate_blocks: the 12 halves of first_out map back to input surfaces 0
        // to 5, all of which bound first, so first counts 12 of 12 and is a candidate; second
        // counts only the 2 halves of surface 5.
        first_out = output.add_block(around(0, 5));
        second_out = output.add_block(around(5, 10));
        // Its halves map back only to surface 11, which bounds no input block, so zero surfaces
        // are counted and no candidate is kept.
        lonely_out = output.add_block(around(11, 11));
    }

    Topology input;
    Topology output;
    GenericMapping<uuid> surfaces;
    uuid first, second, first_out, second_out, lonely_out;
};

TEST(BrepsBlockMapping, SameBlocksWithCutSurfacesMapOneToOne) {
    for (const auto& block_case : all_cases()) {
        SCOPED_TRACE(block_case.name);
        SplitSurfaces models;
        ComponentMapping mapping;
        // Entries are copied in because the fixture's own mappings are compared with the result
        // afterwards.
        mapping.emplace(SURFACE, GenericMapping<uuid>{models.surfaces});
        // Line and ModelBoundary entries with one pair each check that the cases leave other
        // entries equal, including Line, which the multivaluate case reverses and then reverses
        // back.
        GenericMapping<uuid> lines;
        lines.map(uuid{}, uuid{});
        mapping.emplace(LINE, GenericMapping<uuid>{lines});
        GenericMapping<uuid> boundaries;
        boundaries.map(uuid{}, uuid{});
        mapping.emplace(ComponentType{"ModelBoundary"},
                        GenericMapping<uuid>{boundaries});

        // These pairs are one-to-one, so the bijective and surjective pruning removes nothing, and
        // the multivaluate case finds the same pairs from the output side.
        block_case.run(models.input.brep, models.output.brep, mapping);
        const auto& blocks = mapping.at(BLOCK);
        EXPECT_EQ(blocks.size_in(), 2u);
        EXPECT_EQ(ids(blocks.in2out(models.first)),
                  std::vector<uuid>{models.first_out});
        EXPECT_EQ(ids(blocks.in2out(models.second)),
                  std::vector<uuid>{models.second_out});
        EXPECT_FALSE(blocks.has_mapping_output(models.lonely_out))
            << "no input surface to match: no candidate";
        // The other entries are the caller's, whatever the case.
        EXPECT_TRUE(mapping.at(SURFACE) == models.surfaces);
        EXPECT_TRUE(mapping.at(LINE) == lines);
        EXPECT_TRUE(mapping.at(ComponentType{"ModelBoundary"}) == boundaries);
    }
}

// Input: blocks on cells 0 and 1 of a row, wall 6 between them. Output:
// the same surfaces but one of the two: without the wall, one block over
// both cells (merged); or, when the input has one block over both cells
// and no wall, the output two (split).
struct RowOfTwo {
    explicit RowOfTwo(bool merge) {
        // Index 5 is the surface shared by the left and right lists; it stays out of the surface
        // mapping, so any block bounded by it counts it as unmatched.
        const auto in = input.add_surfaces(11);
        const auto out = output.add_surfaces(11);
        for (index_t s = 0; s < 11; ++s) {
            if (s != 5) {
                surfaces.map(in[s], out[s]);
            }
        }
        const std::vector<index_t> left{0, 1, 2, 3, 4, 5};
        const std::vector<index_t> right{5, 6, 7, 8, 9, 10};
        const std::vector<index_t> both{0, 1, 2, 3, 4, 6, 7, 8, 9, 10};
        const auto pick = [](const std::vector<uuid>& all,
                             const std::vector<index_t>& which) {
            std::vector<uuid> result;
            for (const auto s : which) {
                result.push_back(all[s]);
            }
            return result;
        };
        // Merge: the output block counts 10 mapped surfaces, and left and right each bound only 5,
        // so neither is a candidate. Split: each output block has 5 mapped surfaces (its surface 5
        // is skipped), all bounding the single input block, so both are its candidates.
        if (merge) {
            inputs = {input.add_block(pick(in, left)),
                      input.add_block(pick(in, right))};
            outputs = {output.add_block(pick(out, both))};
        } else {
            inputs = {input.add_block(pick(in, both))};
            outputs = {output.add_block(pick(out, left)),
                       output.add_block(pick(out, right))};
        }
    }

    Topology input;
    Topology output;
    GenericMapping<uuid> surfaces;
    std::vector<uuid> inputs;
    std::vector<uuid> outputs;
};

TEST(BrepsBlockMapping, MergedAndSplitBlocks) {
    struct Expected {
        const char* name;
        bool merge;
        // Expected outputs of each input block, per case.
        std::vector<std::vector<std::vector<index_t>>> outputs;
    };
    // Outputs are indexed [case][input block] in all_cases order (bijective, surjective,
    // multivaluate), and each number indexes models.outputs.
    const std::vector<Expected> table{
        // No input block is bounded by all the surfaces of the merged block:
        // no candidate, except searching back from the output, where the
        // merged block keeps the first input block it finds.
        {"merge", true, {{{}, {}}, {{}, {}}, {{0}, {}}}},
        // Both output blocks are candidates of the input block: it keeps
        // the first; searching back, no output block bounds all the
        // surfaces of the input block.
        {"split", false, {{{0}}, {{0}}, {{}}}},
    };
    for (const auto& expected : table) {
        // Index c selects both the case and its column of expected outputs, so the table must
        // follow all_cases order.
        for (std::size_t c = 0; c < all_cases().size(); ++c) {
            SCOPED_TRACE(std::string{expected.name} + " " +
                         all_cases()[c].name);
            RowOfTwo models{expected.merge};
            ComponentMapping mapping;
            mapping.emplace(SURFACE, GenericMapping<uuid>{models.surfaces});
            all_cases()[c].run(models.input.brep, models.output.brep, mapping);
            const auto& blocks = mapping.at(BLOCK);
            for (std::size_t i = 0; i < models.inputs.size(); ++i) {
                std::vector<uuid> wanted;
                for (const auto o : expected.outputs[c][i]) {
                    wanted.push_back(models.outputs[o]);
                }
                // An input block with no Block entry is compared as mapped to nothing.
                const auto found = blocks.has_mapping_input(models.inputs[i])
                                       ? ids(blocks.in2out(models.inputs[i]))
                                       : std::vector<uuid>{};
                EXPECT_EQ(found, wanted) << "input block " << i;
            }
        }
    }
}

TEST(BrepsBlockMapping, BadMappings) {
    for (const auto& block_case : all_cases()) {
        SCOPED_TRACE(block_case.name);
        SplitSurfaces models;
        {
            // With no Surface entry, mapping.at(SURFACE) throws abseil's std::out_of_range before
            // any check runs.
            ComponentMapping without_surfaces;
            try {
                block_case.run(models.input.brep, models.output.brep,
                               without_surfaces);
                ADD_FAILURE() << "no exception";
            } catch (const std::out_of_range& e) {
                EXPECT_EQ(std::string{e.what()},
                          "absl::container_internal::raw_hash_map<>::at");
            }
        }
        {
            ComponentMapping other_models;
            GenericMapping<uuid> surfaces{models.surfaces};
            // The input side of the extra pair names no surface of the input model, so
            // check_surface_mapping throws INVALID_INPUT with the case's own name in the message.
            surfaces.map(uuid{}, models.output.brep.surfaces()[0].id());
            other_models.emplace(SURFACE, std::move(surfaces));
            testing::expect_conversion_error(
                [&] {
                    block_case.run(models.input.brep, models.output.brep,
                                   other_models);
                },
                ExceptionKind::INVALID_INPUT,
                std::string{"[add_breps_block_mapping_case_"} +
                    block_case.name + "] Surface");
            // The check runs before anything is added, so no Block entry appears, in the
            // multivaluate case too.
            EXPECT_FALSE(other_models.has_mapping_type(BLOCK));
        }
        ComponentMapping with_blocks;
        with_blocks.emplace(SURFACE, GenericMapping<uuid>{models.surfaces});
        // An existing Block entry makes the final emplace of each case throw.
        with_blocks.emplace(BLOCK, {});
        testing::expect_invalid_input<OpenQuarnModelException>(
            [&] {
                block_case.run(models.input.brep, models.output.brep,
                               with_blocks);
            },
            "[ModelMapping::emplace] A mapping with the given ComponentType");
    }
}

TEST(BrepsBlockMapping, BijectiveCaseRefusesUnequalBlockCounts) {
    // Three input blocks around one surface, each output block bounded by a
    // piece of it: every input block is a candidate of both output blocks
    // and none can be told apart.
    Topology input;
    Topology output;
    const auto shared = input.add_surfaces(1).front();
    // Each output block's only surface maps back to shared, which all three input blocks bound: 1
    // of 1 surfaces counted, so every input block is a candidate of both output blocks.
    for (index_t b = 0; b < 3; ++b) {
        input.add_block({shared});
    }
    const auto pieces = output.add_surfaces(2);
    output.add_block({pieces[0]});
    output.add_block({pieces[1]});
    GenericMapping<uuid> surfaces;
    surfaces.map(shared, pieces[0]);
    surfaces.map(shared, pieces[1]);
    ComponentMapping mapping;
    mapping.emplace(SURFACE, std::move(surfaces));
    // Traced: each input block's two outputs each link three inputs, and each output's three
    // inputs each link two outputs, so no link is exclusive; no pair is removed, the loop stops,
    // and 3 inputs against 2 outputs throws before emplace.
    testing::expect_conversion_error(
        [&] {
            add_breps_block_mapping_case_bijective(input.brep, output.brep,
                                                   mapping);
        },
        ExceptionKind::BROKEN_EXPECTATION,
        "[add_sharp_feature::build_in2out_block_mapping] Inconsistent block "
        "mapping");
    EXPECT_FALSE(mapping.has_mapping_type(BLOCK)) << "mapping left unchanged";
}
} // namespace
} // namespace quarn
