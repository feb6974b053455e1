#include <quarn/basic/compact_list.h>

#include <stdexcept>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <quarn/basic/mesh_element.h>

namespace quarn {
namespace {
using List = CompactList<MeshElement>;

std::vector<MeshElement> values(const List& list) {
    return {list.begin(), list.end()};
}

// The list moves to the heap at two values and back inline at one: every
// step must keep the values in order, copies independent, and moved-from
// lists empty and usable.
TEST(CompactList, KeepsOrderThroughHeapAndBackInline) {
    const uuid id;
    std::vector<MeshElement> expected;
    List list;
    EXPECT_TRUE(list.empty());
    for (index_t e = 0; e < 9; ++e) {
        list.push_back({id, e});
        expected.push_back({id, e});
        ASSERT_EQ(values(list), expected) << e;
    }
    // A value of the list itself, while the list grows past its room.
    while (list.size() < 16) {
        list.push_back(list.front());
        expected.push_back(expected.front());
    }
    EXPECT_EQ(values(list), expected);

    const List copy{list};
    list.erase(list.begin() + 3);
    expected.erase(expected.begin() + 3);
    EXPECT_EQ(values(list), expected);
    EXPECT_EQ(copy.size(), 16u);
    while (list.size() > 1) {
        const auto next = list.erase(list.begin());
        expected.erase(expected.begin());
        EXPECT_EQ(next, list.begin());
        ASSERT_EQ(values(list), expected);
    }
    EXPECT_EQ(list.at(0), expected.front());
    EXPECT_THROW(list.at(1), std::out_of_range);
    list.push_back({id, 99});
    EXPECT_EQ(list.back(), (MeshElement{id, 99}));

    List moved{std::move(list)};
    EXPECT_TRUE(list.empty());
    list.push_back({id, 5});
    EXPECT_EQ(values(list), (std::vector<MeshElement>{{id, 5}}));
    EXPECT_EQ(moved.size(), 2u);
    moved = copy;
    EXPECT_EQ(moved, copy);
    moved = List{{id, 1}};
    EXPECT_NE(moved, copy);
    moved.clear();
    EXPECT_TRUE(moved.empty());
}

TEST(CompactList, MappingKeysTakeNoPadding) {
    EXPECT_EQ(sizeof(MeshElement), 20u);
    EXPECT_EQ(sizeof(List), 24u);
}
} // namespace
} // namespace quarn
