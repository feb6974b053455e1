#include <quarn/basic/generic_mapping.h>

#include <vector>

#include <gtest/gtest.h>

#include <quarn/basic/mesh_element.h>

namespace quarn {
namespace {
template <typename List>
std::vector<int> values(const List& list) {
    return {list.begin(), list.end()};
}

template <typename Map>
std::vector<int> keys(const Map& map) {
    std::vector<int> result;
    for (const auto& entry : map) {
        result.push_back(entry.first);
    }
    return result;
}

TEST(GenericMapping, MapsBothWaysWithoutRepetition) {
    GenericMapping<int> mapping;
    mapping.map(1, 10);
    mapping.map(1, 11);
    mapping.map(2, 10);
    mapping.map(1, 10);
    EXPECT_EQ(values(mapping.in2out(1)), (std::vector<int>{10, 11}));
    EXPECT_EQ(values(mapping.out2in(10)), (std::vector<int>{1, 2}));
    EXPECT_EQ(mapping.size_in(), 2u);
    EXPECT_EQ(mapping.size_out(), 2u);
    EXPECT_TRUE(mapping.has_mapping(2, 10));
    EXPECT_FALSE(mapping.has_mapping(2, 11));
}

// A batch longer than the look-ahead, with repeated pairs and keys met
// again, ends as the same calls to map() one by one.
TEST(GenericMapping, MapAllEqualsMapInOrder) {
    std::vector<std::pair<int, int>> pairs;
    for (int i = 0; i < 40; ++i) {
        pairs.emplace_back(i % 13, 100 + (i * 7) % 17);
    }
    pairs.emplace_back(3, 103);
    pairs.emplace_back(3, 103);
    GenericMapping<int> one_by_one;
    for (const auto& [in, out] : pairs) {
        one_by_one.map(in, out);
    }
    GenericMapping<int> batch;
    batch.map_all(pairs);
    EXPECT_EQ(batch, one_by_one);
}

TEST(GenericMapping, UnMapDropsEntriesLeftEmpty) {
    GenericMapping<int> mapping;
    mapping.map(1, 10);
    mapping.map(2, 10);
    mapping.un_map(1, 10);
    EXPECT_FALSE(mapping.has_mapping_input(1));
    EXPECT_EQ(values(mapping.out2in(10)), (std::vector<int>{2}));
    mapping.un_map(2, 10);
    EXPECT_TRUE(mapping.empty());
    EXPECT_EQ(mapping.size_out(), 0u);
    mapping.un_map(3, 30); // absent pair: nothing happens
    EXPECT_TRUE(mapping.empty());
}

TEST(GenericMapping, EraseRemovesLinksOnTheOtherSide) {
    GenericMapping<int> mapping;
    mapping.map(1, 10);
    mapping.map(1, 11);
    mapping.map(2, 11);
    mapping.erase_in(1);
    EXPECT_FALSE(mapping.has_mapping_output(10)) << "10 had only input 1";
    EXPECT_EQ(values(mapping.out2in(11)), (std::vector<int>{2}));

    mapping.map(3, 12);
    mapping.map(2, 12);
    mapping.erase_out(11);
    EXPECT_EQ(values(mapping.in2out(2)), (std::vector<int>{12}));
    mapping.erase_out(12);
    EXPECT_TRUE(mapping.empty());
}

TEST(GenericMapping, RemappedInputGoesToTheEnd) {
    GenericMapping<int> mapping;
    for (int in : {3, 1, 2}) {
        mapping.map(in, in * 10);
    }
    mapping.erase_in(3);
    mapping.map(3, 30);
    EXPECT_EQ(keys(mapping.in2out_map()), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(keys(mapping.out2in_map()), (std::vector<int>{10, 20, 30}));
}

TEST(GenericMapping, MissingKeysThrowOutOfRange) {
    GenericMapping<MeshVertex> mapping;
    const MeshVertex vertex{uuid{}, 0};
    EXPECT_THROW(mapping.in2out(vertex), std::out_of_range);
    EXPECT_THROW(mapping.out2in(vertex), std::out_of_range);
    mapping.erase_in(vertex);
    mapping.erase_out(vertex);
    EXPECT_TRUE(mapping.empty());
}

TEST(GenericMapping, CopiesAreIndependent) {
    GenericMapping<int, MeshElement> mapping;
    const uuid component;
    mapping.map(0, {component, 4});
    auto copy = mapping;
    EXPECT_EQ(copy, mapping);
    copy.map(1, {component, 5});
    EXPECT_NE(copy, mapping);
    EXPECT_FALSE(mapping.has_mapping_input(1));
}
} // namespace
} // namespace quarn
