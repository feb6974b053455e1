/*
 * Tests that SmallSet keeps only first insertions, in order, beyond its inline room, and how
 * erase, indexing and at behave.
 */
#include <quarn/basic/small_set.h>

#include <vector>

#include <gtest/gtest.h>

namespace quarn {
namespace {
TEST(SmallSet, KeepsDistinctValuesInOrderBeyondInlineRoom) {
    // Inline room of 2 with four distinct values forces growth; the repeated 4 and 2 are dropped,
    // leaving 4, 2, 7, 9.
    SmallSet<int, 2> set;
    for (int value : {4, 2, 4, 7, 2, 9}) {
        set.insert(value);
    }
    EXPECT_EQ(std::vector<int>(set.begin(), set.end()),
              (std::vector<int>{4, 2, 7, 9}));
    EXPECT_TRUE(set.erase(2));
    EXPECT_FALSE(set.erase(2));
    EXPECT_EQ(set.size(), 3u);
    EXPECT_EQ(set[1], 7);
    // After the erase the size is 3, so index 3 is out of range.
    EXPECT_THROW(set.at(3), std::out_of_range);
}
} // namespace
} // namespace quarn
