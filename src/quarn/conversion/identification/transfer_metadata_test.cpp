/*
 * Tests the metadata transfer. A table of cases runs transfer_line_metadata on a Section: each old
 * line is a one-vertex chain with the given name and flag. The new line gets an optional own name
 * and, on purpose, the flag opposite to the expected one. A second test checks that corners and
 * surfaces on a BRep follow the same joining and activity rule.
 */
#include <quarn/conversion/identification/transfer_metadata.h>

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <quarn/conversion/identification/testing/hand_built_model.h>

namespace quarn {
namespace {
using Fixture = testing::HandBuiltModel<Section>;

// Old components described by their name (empty: unnamed) and flag.
struct Old {
    // Empty means unnamed, since add_chain sets a name only when it is non-empty.
    std::string name;
    bool active;
};

struct Case {
    const char* title;
    std::vector<Old> old_components;
    // The new component's name before the transfer (empty: unnamed).
    std::string own_name;
    // nullopt expects the new line to end up without a name.
    std::optional<std::string> expected_name;
    bool expected_active;
};

TEST(TransferMetadata, NamesJoinedOnceAndActiveWhenAllAre) {
    const std::vector<Case> cases{
        {"repeated and missing names",
         {{"f1", true}, {"", true}, {"f1", true}, {"f2", true}},
         "",
         "f1_f2",
         true},
        {"unnamed old components keep the new name",
         {{"", true}, {"", true}},
         "own",
         "own",
         true},
        {"a fresh component stays unnamed", {{"", true}}, "", {}, true},
        {"one inactive old component",
         {{"a", true}, {"b", false}},
         "",
         "a_b",
         false},
        {"no old component", {}, "own", "own", true},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.title);
        // One unique vertex is enough, because every old line is the single-vertex chain {0} with
        // no edge.
        Fixture fixture{1};
        auto& builder = fixture.builder;
        std::vector<uuid> old_lines;
        for (const auto& old : test.old_components) {
            old_lines.push_back(fixture.add_chain({0}, false, old.name));
            builder.set_line_active(old_lines.back(), old.active);
        }
        const auto new_line = builder.add_line();
        if (!test.own_name.empty()) {
            builder.set_line_name(new_line, test.own_name);
        }
        // Starting from the wrong flag makes each case fail unless the transfer writes the flag.
        builder.set_line_active(new_line, !test.expected_active);
        internal::transfer_line_metadata(fixture.model, builder, new_line,
                                         old_lines);
        const auto& line = fixture.model.line(new_line);
        // The optional name is turned into an optional string so it can be compared with the
        // expected one.
        EXPECT_EQ(line.name()
                      ? std::optional<std::string>{std::string{*line.name()}}
                      : std::nullopt,
                  test.expected_name);
        EXPECT_EQ(line.is_active(), test.expected_active);
    }
}

TEST(TransferMetadata, CornersAndSurfacesFollowTheSameRule) {
    testing::HandBuiltModel<BRep> fixture{3};
    auto& builder = fixture.builder;
    const std::vector<uuid> corners{fixture.add_corner(0, "c1"),
                                    fixture.add_corner(1, "c2")};
    // One inactive corner is enough to make the new corner inactive.
    builder.set_corner_active(corners[1], false);
    const auto corner = builder.add_corner();
    internal::transfer_corner_metadata(fixture.model, builder, corner, corners);
    EXPECT_EQ(fixture.model.corner(corner).name(), "c1_c2");
    EXPECT_FALSE(fixture.model.corner(corner).is_active());

    // Two surfaces with the same name must give "s" once, not "s_s".
    const std::vector<uuid> surfaces{fixture.add_surface_on({{0, 1, 2}}, "s"),
                                     fixture.add_surface_on({{0, 1, 2}}, "s")};
    const auto surface = builder.add_surface();
    internal::transfer_surface_metadata(fixture.model, builder, surface,
                                        surfaces);
    EXPECT_EQ(fixture.model.surface(surface).name(), "s");
    EXPECT_TRUE(fixture.model.surface(surface).is_active());
}
} // namespace
} // namespace quarn
