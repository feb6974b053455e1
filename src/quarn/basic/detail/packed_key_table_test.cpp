/*
 * Checks PackedKeyTable holding PackedKeyList values against a plain vector of (key word, list
 * words) pairs kept in insertion order. A seeded random run mixes insertions, list growth and
 * erasures, and compares the two after each round. It then checks lookups, copies, moves and
 * clear. A small fixed case checks missing keys and that a key added again after erasure goes to
 * the end.
 */
#include <quarn/basic/detail/packed_key_table.h>

#include <algorithm>
#include <random>
#include <stdexcept>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace quarn {
namespace detail {
namespace {
using Table = PackedKeyTable<PackedKeyList>;
// What a table should hold: (key word, list words) in insertion order.
using Entries =
    std::vector<std::pair<std::uint64_t, std::vector<std::uint64_t>>>;

// Reading through the table's own iterators means each comparison also checks iteration order and
// the skipping of erased slots.
Entries entries_of(const Table& table) {
    Entries result;
    for (const auto& entry : table) {
        std::vector<std::uint64_t> list;
        for (const auto key : entry.second) {
            list.push_back(key.word);
        }
        result.emplace_back(entry.first.word, std::move(list));
    }
    return result;
}

// Random insertions, list growth and erasures over interleaved groups,
// positions in and out of order and far ones, against a plain list of
// entries: order, lookups and size must agree after every round, through
// the packing of erased slots, copies and moves.
TEST(PackedKeyTable, BehavesAsAnInsertionOrderedMap) {
    // A fixed seed makes every run go through the same keys.
    std::mt19937 random{11};
    Table table;
    Entries expected;
    const auto find_expected = [&expected](PackedKey key) {
        return std::find_if(
            expected.begin(), expected.end(),
            [key](const auto& entry) { return entry.first == key.word; });
    };
    const auto random_key = [&random] {
        // With only three groups, groups interleave, and each change of group in insertion order
        // opens a new stretch.
        const auto group = static_cast<index_t>(random() % 3);
        // Mostly a dense range, at times far away.
        const auto position = random() % 50 == 0
                                  ? NO_ID - static_cast<index_t>(random() % 4)
                                  : static_cast<index_t>(random() % 3000);
        return PackedKey{group, position};
    };
    // append packs only when at least CHUNK_SIZE (1024) slots are erased and they are at least
    // half of all slots, so erasures must pile up over several rounds before any packing happens.
    for (int round = 0; round < 40; ++round) {
        // Long stretches of insertions in position order, then scattered
        // insertions and erasures, so that slots are packed several times.
        const auto group = static_cast<index_t>(round % 3);
        const auto start = static_cast<index_t>(random() % 3000);
        for (index_t i = 0; i < 300; ++i) {
            // Positions wrap at 3000, so one stretch may restart from 0. For example, start 2900
            // gives positions 2900 to 2999, then 0 to 199.
            const PackedKey key{group, (start + i) % 3000};
            const PackedKey value{7, i};
            auto& list = table[key];
            auto it = find_expected(key);
            if (it == expected.end()) {
                expected.emplace_back(key.word, std::vector<std::uint64_t>{});
                it = expected.end() - 1;
            }
            // A later round may reach a key again with the same i, so the value is added only when
            // absent. The reference from table[key] is used before any other insertion could move
            // it.
            if (std::find(it->second.begin(), it->second.end(), value.word) ==
                it->second.end()) {
                list.push_back(value);
                it->second.push_back(value.word);
            }
        }
        // Each random key is inserted when absent and erased when present, so both paths run and
        // erased slots build up.
        for (int i = 0; i < 600; ++i) {
            const auto key = random_key();
            const auto found = table.find(key);
            const auto it = find_expected(key);
            ASSERT_EQ(found == table.end(), it == expected.end());
            if (found == table.end()) {
                table[key].push_back(PackedKey{8, 1});
                expected.emplace_back(
                    key.word, std::vector<std::uint64_t>{PackedKey{8, 1}.word});
            } else {
                // The key read back takes its group from the key looked up and its position from
                // the slot found. This checks that the index gave the right slot.
                EXPECT_EQ(found->first, key);
                table.erase(found);
                expected.erase(it);
            }
        }
        ASSERT_EQ(table.size(), expected.size());
        ASSERT_EQ(entries_of(table), expected) << "round " << round;
    }
    // After all the packing, every surviving key must still be found through the index, with a
    // list of the same length.
    for (const auto& [word, list] : expected) {
        PackedKey key;
        key.word = word;
        ASSERT_TRUE(table.contains(key));
        EXPECT_EQ(table.at(key).size(), list.size());
    }

    const auto copy = table;
    EXPECT_EQ(entries_of(copy), expected);
    // Moving swaps the contents into a new table, which leaves the source empty but usable.
    auto moved = std::move(table);
    EXPECT_EQ(entries_of(moved), expected);
    EXPECT_TRUE(table.empty());
    EXPECT_EQ(table.begin(), table.end());
    table[PackedKey{1, 2}].push_back(PackedKey{3, 4});
    EXPECT_EQ(table.size(), 1u) << "a moved-from table is usable";
    moved.clear();
    EXPECT_TRUE(moved.empty());
    EXPECT_EQ(moved.begin(), moved.end());
}

TEST(PackedKeyTable, MissingKeysThrowAndErasedKeysGoToTheEnd) {
    Table table;
    EXPECT_THROW(table.at(PackedKey{0, 0}), std::out_of_range);
    EXPECT_EQ(table.find(PackedKey{0, 0}), table.end());
    // NO_ID, the largest position, must behave as an ordinary key.
    for (const index_t position : {4u, 2u, NO_ID}) {
        table[PackedKey{0, position}].push_back(PackedKey{1, position});
    }
    // Erasing only marks the slot. Adding key 4 again appends a new slot rather than reusing the
    // old one, so it now iterates last.
    table.erase(table.find(PackedKey{0, 4}));
    EXPECT_FALSE(table.contains(PackedKey{0, 4}));
    EXPECT_THROW(table.at(PackedKey{0, 4}), std::out_of_range);
    table[PackedKey{0, 4}].push_back(PackedKey{1, 5});
    std::vector<index_t> order;
    for (const auto& entry : table) {
        order.push_back(entry.first.position());
    }
    EXPECT_EQ(order, (std::vector<index_t>{2, NO_ID, 4}));
    EXPECT_EQ(table.at(PackedKey{0, 4}).front(), (PackedKey{1, 5}));
}
} // namespace
} // namespace detail
} // namespace quarn
