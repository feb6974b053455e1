#include <quarn/basic/detail/packed_key.h>

#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace quarn {
namespace detail {
namespace {
std::vector<std::uint64_t> words(const PackedKeyList& list) {
    std::vector<std::uint64_t> result;
    for (const auto key : list) {
        result.push_back(key.word);
    }
    return result;
}

TEST(PackedKey, KeepsGroupAndPositionApart) {
    const PackedKey key{PackedKey::MAX_GROUPS - 1, NO_ID};
    EXPECT_EQ(key.group(), PackedKey::MAX_GROUPS - 1);
    EXPECT_EQ(key.position(), NO_ID);
    EXPECT_EQ(key.word >> 63, 0u) << "the top bit tags list blocks";
    EXPECT_NE(key, (PackedKey{0, NO_ID}));
}

// The list holds one key in its own word, moves to a heap block at two and
// back at one: every step keeps the keys in order, copies independent, and
// moved-from lists empty and usable. The largest key, with every bit but
// the top one set, must not read as a block.
TEST(PackedKeyList, KeepsOrderThroughHeapAndBackInline) {
    const PackedKey largest{PackedKey::MAX_GROUPS - 1, NO_ID};
    std::vector<std::uint64_t> expected;
    PackedKeyList list;
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.size(), 0u);
    EXPECT_EQ(list.begin(), list.end());
    list.push_back(largest);
    expected.push_back(largest.word);
    EXPECT_EQ(words(list), expected);
    for (index_t position = 0; position < 9; ++position) {
        list.push_back({position % 3, position});
        expected.push_back(PackedKey{position % 3, position}.word);
        ASSERT_EQ(words(list), expected) << position;
    }

    const PackedKeyList copy{list};
    list.erase(list.begin() + 3);
    expected.erase(expected.begin() + 3);
    EXPECT_EQ(words(list), expected);
    EXPECT_EQ(copy.size(), 10u);
    while (list.size() > 1) {
        list.erase(list.begin());
        expected.erase(expected.begin());
        ASSERT_EQ(words(list), expected);
    }
    list.erase(list.begin());
    EXPECT_TRUE(list.empty());
    list.push_back(largest);
    list.push_back(largest);
    EXPECT_EQ(list.size(), 2u);

    PackedKeyList moved{std::move(list)};
    EXPECT_TRUE(list.empty());
    list.push_back({1, 5});
    EXPECT_EQ(words(list), (std::vector<std::uint64_t>{PackedKey{1, 5}.word}));
    EXPECT_EQ(moved.size(), 2u);
    moved = copy;
    EXPECT_EQ(words(moved), words(copy));
    moved = std::move(list);
    EXPECT_EQ(moved.front(), (PackedKey{1, 5}));
}
} // namespace
} // namespace detail
} // namespace quarn
