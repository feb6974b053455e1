/*
 * Checks that temporary chains collapse and that a cycle of temporaries ends. It also checks the
 * lists that process_component_mappings fills for a section whose lines were replaced, added, made
 * on the way or lost.
 */
#include <quarn/conversion/topology/detail/component_mappings.h>

#include <gtest/gtest.h>

#include <quarn/conversion/common/detail/initial_components.h>
#include <quarn/model/section.h>
#include <quarn/model/section_builder.h>

namespace quarn {
namespace internal {
namespace {
using Outputs = GenericMapping<uuid>::OutputList;

TEST(ComponentMappings, ChainsThroughTemporariesCollapse) {
    const uuid a, b, c, d, t1, t2;
    GenericMapping<uuid> mapping;
    // a -> t1 -> {t2, c}, t2 -> b; d -> t2.
    mapping.map(a, t1);
    mapping.map(t1, t2);
    mapping.map(t1, c);
    mapping.map(t2, b);
    mapping.map(d, t2);
    update_temporary_components(mapping);

    // b comes before c because t1's outputs are t2 then c, and t2 resolves to b. d reuses the
    // memoised result for t2.
    EXPECT_EQ(mapping.in2out(a), (Outputs{b, c}));
    EXPECT_EQ(mapping.in2out(d), (Outputs{b}));
    for (const auto& temporary : {t1, t2}) {
        EXPECT_FALSE(mapping.has_mapping_input(temporary));
        EXPECT_FALSE(mapping.has_mapping_output(temporary));
    }
    // Only a and d stay as inputs; t1 and t2 were both inputs and outputs.
    EXPECT_EQ(mapping.size_in(), 2u);
}

TEST(ComponentMappings, CycleOfTemporariesEnds) {
    const uuid a, t1, t2;
    GenericMapping<uuid> mapping;
    mapping.map(a, t1);
    mapping.map(t1, t2);
    mapping.map(t2, t1);
    update_temporary_components(mapping);
    // a reaches only temporaries that loop, so it gets no output and is not kept as an input.
    EXPECT_TRUE(mapping.empty());
}

TEST(ComponentMappings, ListsAfterReconstruction) {
    Section section;
    SectionBuilder builder{section};
    const auto untouched = builder.add_line();
    const auto replaced = builder.add_line();
    const auto lost = builder.add_line();
    // Taken before the next lines are added, so only untouched, replaced and lost count as
    // initial.
    const auto initial = InitialComponents::of(section);

    const auto replacement = builder.add_line();
    const auto added = builder.add_line();
    const auto temporary = builder.add_line();
    SectionMappings mappings;
    auto& lines = mappings.components.at(ComponentType{"Line"});
    lines.map(replaced, temporary);
    lines.map(temporary, replacement);
    // A line made on the way and replaced leaves no input behind.
    lines.map(added, replacement);
    // The only output of `lost` was removed without replacement.
    const auto vanished = builder.add_line();
    lines.map(lost, vanished);
    for (const auto& id : {replaced, lost, temporary, vanished}) {
        builder.remove_line(section.line(id));
    }
    // The collapse gives replaced to replacement, added to replacement and lost to vanished. Then
    // added is dropped because it is not initial. Erasing the vanished output leaves lost with no
    // output and absent from the section, so it is listed as removed.
    process_component_mappings(section, mappings, ComponentType{"Line"},
                               initial);

    const ComponentType type{"Line"};
    EXPECT_EQ(lines.in2out(replaced), (Outputs{replacement}));
    EXPECT_EQ(lines.size_in(), 1u);
    // replacement is an output, so it is in neither list. untouched and added are outputs of
    // nothing.
    EXPECT_EQ(mappings.unchanged_components.at(type),
              (std::vector<uuid>{untouched}));
    EXPECT_EQ(mappings.added_components.at(type), (std::vector<uuid>{added}));
    EXPECT_EQ(mappings.removed_components.at(type), (std::vector<uuid>{lost}));
}
} // namespace
} // namespace internal
} // namespace quarn
