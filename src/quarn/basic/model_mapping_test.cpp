/*
 * Tests ModelMapping: emplace refuses a second mapping for a type and keeps the first, at() throws
 * std::out_of_range for an absent type while operator[] creates an empty mapping, and types
 * iterate in the order they were added.
 */
#include <quarn/basic/model_mapping.h>

#include <gtest/gtest.h>

namespace quarn {
namespace {
TEST(ModelMapping, EmplaceOfPresentTypeThrows) {
    ModelMapping<> mappings;
    const ComponentType corner{"Corner"};
    GenericMapping<uuid> first;
    // One mapped pair gives the first mapping size_in() 1, which tells it apart from the empty
    // mapping emplaced next.
    first.map(uuid{}, uuid{});
    mappings.emplace(corner, std::move(first));
    EXPECT_EQ(mappings.at(corner).size_in(), 1u);
    try {
        mappings.emplace(corner, GenericMapping<uuid>{});
        FAIL() << "no exception";
    } catch (const OpenQuarnModelException& e) {
        EXPECT_EQ(e.kind(), ExceptionKind::INVALID_INPUT);
        // Both the kind and the exact what() text are part of the checked behaviour.
        EXPECT_STREQ(e.what(),
                     "[ModelMapping::emplace] A mapping with the given "
                     "ComponentType is already present, cannot emplace "
                     "another.");
    }
    EXPECT_EQ(mappings.at(corner).size_in(), 1u) << "the first one is kept";
}

TEST(ModelMapping, AbsentTypeThrowsAndBracketCreates) {
    ModelMapping<> mappings;
    const ComponentType line{"Line"};
    try {
        mappings.at(line);
        FAIL() << "no exception";
    } catch (const std::out_of_range& e) {
        // The text is compared exactly, so at() must keep throwing this string.
        EXPECT_STREQ(e.what(), "absl::container_internal::raw_hash_map<>::at");
    }
    EXPECT_FALSE(mappings.has_mapping_type(line));
    // operator[] on an absent type adds an empty mapping, which has_mapping_type then reports.
    EXPECT_TRUE(mappings[line].empty());
    EXPECT_TRUE(mappings.has_mapping_type(line));
}

TEST(ModelMapping, IteratesTypesInInsertionOrder) {
    ModelMapping<> mappings;
    // Types are added out of alphabetical order, so sorted iteration would fail the check.
    for (const char* type : {"Surface", "Corner", "Line"}) {
        mappings[ComponentType{type}];
    }
    std::vector<std::string> order;
    for (const auto& [type, mapping] : mappings) {
        order.push_back(type.get());
    }
    EXPECT_EQ(order, (std::vector<std::string>{"Surface", "Corner", "Line"}));
}
} // namespace
} // namespace quarn
