/*
 * Unit tests of LinkedHashMap and LinkedHashSet. They check that iteration follows insertion order
 * through duplicate insertions, erasures, re-insertions, copies and moves. They also check that
 * at() throws on absent keys and that references stay valid as the map grows. A randomized test
 * replays the same edits on the map and on a plain vector kept in insertion order, for int,
 * MeshVertex and MeshElement keys, and compares the two. The keys helper flattens any of these
 * containers into its key sequence, so each test compares order against one vector.
 */
#include <quarn/basic/linked_hash_map.h>
#include <quarn/basic/linked_hash_set.h>
#include <quarn/basic/mesh_element.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace quarn {
namespace {
// Works for maps and sets alike: a set yields int elements, a map yields pairs whose key is first;
// if constexpr picks the branch at compile time, so the other branch never has to compile for that
// element type.
template <typename Map>
std::vector<int> keys(const Map& map) {
    std::vector<int> result;
    for (const auto& entry : map) {
        if constexpr (std::is_same_v<std::decay_t<decltype(entry)>, int>) {
            result.push_back(entry);
        } else {
            result.push_back(entry.first);
        }
    }
    return result;
}

TEST(LinkedHashMap, IteratesInInsertionOrderAcrossErasures) {
    LinkedHashMap<int, std::string> map;
    // Keys are inserted out of numeric order, so a container that sorted by key would fail the
    // order check.
    for (int key : {5, 1, 9, 3}) {
        map.emplace(key, std::to_string(key));
    }
    // emplace on a present key returns false in second and leaves the stored value untouched, as
    // the next line checks.
    EXPECT_FALSE(map.emplace(1, "other").second);
    EXPECT_EQ(map.at(1), "1") << "an existing value is kept";
    // After erasing 1 and adding 7, re-inserting 1 must append it after 7, giving 5, 9, 3, 7, 1.
    map.erase(1);
    map[7] = "7";
    map.emplace(1, "again");
    // 1 comes back at the end; the freed slot reuse must not show.
    EXPECT_EQ(keys(map), (std::vector<int>{5, 9, 3, 7, 1}));
    EXPECT_EQ(map.front().first, 5);
    EXPECT_EQ(map.back().first, 1);
    // std::prev on end() requires bidirectional iterators whose end() can step back to the last
    // entry.
    EXPECT_EQ(std::prev(map.end())->first, 1);
}

TEST(LinkedHashMap, AtOnAbsentKeyThrowsOutOfRange) {
    LinkedHashMap<int, int> map{{1, 2}};
    try {
        map.at(3);
        FAIL() << "no exception";
    } catch (const std::out_of_range& e) {
        // The text is compared exactly, so callers matching on what() rely on this string.
        EXPECT_STREQ(e.what(), "absl::linked_hash_map::at");
    }
    // The const reference exercises the const overload of at(), which must throw too.
    const auto& constant = map;
    EXPECT_THROW(constant.at(4), std::out_of_range);
}

TEST(LinkedHashMap, InsertionKeepsReferencesValid) {
    LinkedHashMap<int, int> map;
    // The reference is taken before 9999 further insertions, and the test requires the stored
    // value to stay at the same address through them.
    auto& first = map[0];
    first = 42;
    for (int i = 1; i < 10000; ++i) {
        map[i] = i;
    }
    EXPECT_EQ(&first, &map.at(0));
    EXPECT_EQ(first, 42);
}

TEST(LinkedHashMap, EraseWhileIterating) {
    LinkedHashMap<int, int> map;
    for (int i = 0; i < 10; ++i) {
        map[i] = i;
    }
    for (auto it = map.begin(); it != map.end();) {
        // erase returns the iterator to the following entry, so the loop calls std::next only on
        // entries it keeps; keys 0, 2, 4, 6 and 8 are removed.
        it = it->first % 2 == 0 ? map.erase(it) : std::next(it);
    }
    EXPECT_EQ(keys(map), (std::vector<int>{1, 3, 5, 7, 9}));
}

TEST(LinkedHashMap, CopiesAndMovesKeepOrderAndAreIndependent) {
    LinkedHashMap<int, int> map;
    for (int key : {4, 2, 8, 6}) {
        map[key] = key * 10;
    }
    // Erasing 2 before copying checks that a copy carries only live entries, in order, and that
    // re-adding 2 to the copy appends it without touching map.
    map.erase(2);
    auto copy = map;
    copy[2] = 0;
    EXPECT_EQ(keys(map), (std::vector<int>{4, 8, 6}));
    EXPECT_EQ(keys(copy), (std::vector<int>{4, 8, 6, 2}));
    auto moved = std::move(copy);
    EXPECT_EQ(keys(moved), (std::vector<int>{4, 8, 6, 2}));
    moved[1] = 1;
    EXPECT_EQ(keys(moved), (std::vector<int>{4, 8, 6, 2, 1}));
    // Copy assignment replaces map's three entries with moved's five, and operator== then compares
    // the two maps.
    map = moved;
    EXPECT_EQ(map, moved);

    // A moved-from map is empty and usable again.
    auto target = std::move(moved);
    // Relies on the map's own rule that a moved-from map is empty, which the standard does not
    // promise for containers in general.
    EXPECT_TRUE(moved.empty());
    EXPECT_FALSE(moved.contains(4));
    moved[3] = 30;
    EXPECT_EQ(keys(moved), (std::vector<int>{3}));
    EXPECT_EQ(keys(target), (std::vector<int>{4, 8, 6, 2, 1}));
    // Move-assigning into a non-empty map replaces its five keys with the single key 3.
    target = std::move(moved);
    EXPECT_EQ(keys(target), (std::vector<int>{3}));
}

// Random insertions and erasures, checked against a list in insertion
// order; `make_key` turns a small number into a key.
template <typename Key, typename MakeKey>
void expect_model_order_under_random_edits(const MakeKey& make_key) {
    // A fixed seed keeps the sequence of edits, and so any failure, reproducible.
    std::mt19937 random{7};
    LinkedHashMap<Key, int> map;
    std::vector<std::pair<Key, int>> model;
    for (int step = 0; step < 20000; ++step) {
        // Only 300 distinct inputs over 20000 steps, so keys are hit again, erased and re-inserted
        // many times.
        const auto key = make_key(static_cast<int>(random() % 300));
        const auto found =
            std::find_if(model.begin(), model.end(), [&key](const auto& entry) {
                return entry.first == key;
            });
        EXPECT_EQ(map.contains(key), found != model.end());
        // About one step in three erases. Otherwise an absent key is inserted with the step as its
        // value, and a present key is left alone, matching emplace keeping the first value.
        if (random() % 3 == 0) {
            EXPECT_EQ(map.erase(key), found != model.end() ? 1u : 0u);
            if (found != model.end()) {
                model.erase(found);
            }
        } else if (found == model.end()) {
            map.emplace(key, step);
            model.emplace_back(key, step);
        }
        // Steps 0, 5000, 10000 and 15000 copy the map and move the copy back, so later edits run
        // on a rebuilt container.
        if (step % 5000 == 0) {
            // Copies and moves rebuild the index.
            auto copy = map;
            map = std::move(copy);
        }
    }
    // ASSERT stops on a size mismatch because the loop below dereferences it once per model entry.
    ASSERT_EQ(map.size(), model.size());
    auto it = map.begin();
    for (const auto& entry : model) {
        EXPECT_EQ(it->first, entry.first);
        EXPECT_EQ(it->second, entry.second);
        // Lookup through at() is checked alongside iteration, so both paths must agree.
        EXPECT_EQ(map.at(entry.first), entry.second);
        ++it;
    }
}

// Plain keys go through the hash index; mesh vertices, (component,
// position) keys, through one array per component. Groups that empty and
// fill again, and positions far beyond the others, are both met.
TEST(LinkedHashMap, MatchesAnOrderedModelUnderRandomEdits) {
    expect_model_order_under_random_edits<int>([](int n) { return n; });
    const std::vector<uuid> components(3);
    expect_model_order_under_random_edits<MeshVertex>([&](int n) {
        // n % 3 spreads keys over the three components; every seventh input is scaled by 1000,
        // e.g. 14 gives position 14000.
        return MeshVertex{components[n % 3],
                          static_cast<index_t>(n % 7 == 0 ? 1000 * n : n)};
    });
    // Positions far beyond the others (NO_ID among them) stay aside until
    // the array reaches them.
    expect_model_order_under_random_edits<MeshElement>([&](int n) {
        // Multiples of 50 give NO_ID minus n (n = 0 gives NO_ID itself, 100 gives NO_ID - 100);
        // other multiples of 5 give 1500 + 10n (25 gives 1750); the rest keep n.
        const auto position = n % 50 == 0  ? NO_ID - n
                              : n % 5 == 0 ? 1500 + 10 * n
                                           : n;
        return MeshElement{components[n % 2], static_cast<index_t>(position)};
    });
}

TEST(LinkedHashSet, KeepsInsertionOrder) {
    LinkedHashSet<int> set{3, 1, 2};
    // Inserting a present key reports false and keeps its place.
    EXPECT_FALSE(set.insert(1).second);
    // 3 is erased and re-inserted, so it moves from first to last: 1, 2, 3.
    set.erase(3);
    set.insert(3);
    EXPECT_EQ(keys(set), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(set.contains(2));
    EXPECT_EQ(set.count(4), 0u);
}
} // namespace
} // namespace quarn
