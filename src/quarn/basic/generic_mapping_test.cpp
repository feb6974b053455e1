/*
 * Runs the same behaviour checks on GenericMapping with int keys, stored as they are, and with
 * MeshElement keys, stored packed, by turning small numbers into keys and reading them back as
 * numbers. It covers pairing both ways without repeats, batch mapping, un-mapping and erasure from
 * either side, recorded deletions, reordering on re-mapping, equality across component numbering,
 * copies, moves, and the std::out_of_range thrown for keys never seen.
 */
#include <quarn/basic/generic_mapping.h>

#include <type_traits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <quarn/basic/mesh_element.h>

namespace quarn {
namespace {
// Keys stored as they are (int) or packed against the components met (mesh
// elements of three components) must behave alike: the keys of the tests
// are numbers, made into keys and read back.
template <typename Key>
struct Keys;

template <>
struct Keys<int> {
    static int make(int number) { return number; }
    static int number(int key) { return key; }
};

template <>
struct Keys<MeshElement> {
    // A number picks one of three static uuids by its value modulo 3, e.g. 10 picks components[1];
    // the array lives for the whole run, so the returned reference stays valid.
    static const uuid& component(int number) {
        static const uuid components[3];
        return components[number % 3];
    }
    static MeshElement make(int number) {
        return {component(number), static_cast<index_t>(number)};
    }
    // -1 for a key read back with another component than it was made with.
    static int number(const MeshElement& key) {
        // The component is checked against the one the number picks, so a packed key decoded
        // against the wrong component shows up as -1 instead of passing.
        const auto number = static_cast<int>(key.element);
        return key.component_id == component(number) ? number : -1;
    }
};

// The key type is taken from each element, so one helper reads both decoded lists returned by
// value and lists read in place.
template <typename List>
std::vector<int> values(const List& list) {
    std::vector<int> result;
    for (const auto& value : list) {
        result.push_back(Keys<std::decay_t<decltype(value)>>::number(value));
    }
    return result;
}

template <typename Map>
std::vector<int> keys(const Map& map) {
    std::vector<int> result;
    for (const auto& entry : map) {
        result.push_back(
            Keys<std::decay_t<decltype(entry.first)>>::number(entry.first));
    }
    return result;
}

template <typename Key>
class GenericMappingOf : public testing::Test {
protected:
    using Mapping = GenericMapping<Key>;
    static Key key(int number) { return Keys<Key>::make(number); }
};
using KeyTypes = testing::Types<int, MeshElement>;
TYPED_TEST_SUITE(GenericMappingOf, KeyTypes);

TYPED_TEST(GenericMappingOf, MapsBothWaysWithoutRepetition) {
    const auto k = [](int number) { return TestFixture::key(number); };
    typename TestFixture::Mapping mapping;
    mapping.map(k(1), k(10));
    mapping.map(k(1), k(11));
    mapping.map(k(2), k(10));
    // Repeating the pair (1, 10) changes nothing: input 1 keeps {10, 11} and output 10 keeps {1,
    // 2}.
    mapping.map(k(1), k(10));
    EXPECT_EQ(values(mapping.in2out(k(1))), (std::vector<int>{10, 11}));
    EXPECT_EQ(values(mapping.out2in(k(10))), (std::vector<int>{1, 2}));
    EXPECT_EQ(mapping.size_in(), 2u);
    EXPECT_EQ(mapping.size_out(), 2u);
    EXPECT_TRUE(mapping.has_mapping(k(2), k(10)));
    EXPECT_FALSE(mapping.has_mapping(k(2), k(11)));
    // An output never mapped gives false rather than throwing.
    EXPECT_FALSE(mapping.has_mapping(k(2), k(12)));
    EXPECT_FALSE(mapping.has_mapping_input(k(3)));
    EXPECT_FALSE(mapping.has_mapping_output(k(3)));
}

// A batch longer than the look-ahead, with repeated pairs and keys met
// again, ends as the same calls to map() one by one.
TYPED_TEST(GenericMappingOf, MapAllEqualsMapInOrder) {
    const auto k = [](int number) { return TestFixture::key(number); };
    using Key = decltype(k(0));
    std::vector<std::pair<Key, Key>> pairs;
    // Inputs cycle through 0..12 and outputs follow 100 + 7i mod 17; input 3 comes at i = 3, 16
    // and 29, giving 104, 110 and 116. The two (3, 103) pairs then add 103 once. Forty pairs
    // exceed PREFETCH_DISTANCE, so the look-ahead path runs.
    for (int i = 0; i < 40; ++i) {
        pairs.emplace_back(k(i % 13), k(100 + (i * 7) % 17));
    }
    pairs.emplace_back(k(3), k(103));
    pairs.emplace_back(k(3), k(103));
    typename TestFixture::Mapping one_by_one;
    for (const auto& [in, out] : pairs) {
        one_by_one.map(in, out);
    }
    typename TestFixture::Mapping batch;
    batch.map_all(pairs);
    EXPECT_EQ(batch, one_by_one);
    // Key order is compared on its own, in addition to operator==.
    EXPECT_EQ(keys(batch.in2out_map()), keys(one_by_one.in2out_map()));
    EXPECT_EQ(values(batch.in2out(k(3))),
              (std::vector<int>{104, 110, 116, 103}));
}

TYPED_TEST(GenericMappingOf, UnMapDropsEntriesLeftEmpty) {
    const auto k = [](int number) { return TestFixture::key(number); };
    typename TestFixture::Mapping mapping;
    mapping.map(k(1), k(10));
    mapping.map(k(2), k(10));
    // Input 1 had no other output, so its entry goes, while output 10 keeps input 2.
    mapping.un_map(k(1), k(10));
    EXPECT_FALSE(mapping.has_mapping_input(k(1)));
    EXPECT_EQ(values(mapping.out2in(k(10))), (std::vector<int>{2}));
    mapping.un_map(k(2), k(10));
    EXPECT_TRUE(mapping.empty());
    EXPECT_EQ(mapping.size_out(), 0u);
    mapping.un_map(k(3), k(30)); // absent pair: nothing happens
    EXPECT_TRUE(mapping.empty());
}

TYPED_TEST(GenericMappingOf, EraseRemovesLinksOnTheOtherSide) {
    const auto k = [](int number) { return TestFixture::key(number); };
    typename TestFixture::Mapping mapping;
    mapping.map(k(1), k(10));
    mapping.map(k(1), k(11));
    mapping.map(k(2), k(11));
    // Output 10 loses its only input and disappears; output 11 keeps input 2.
    mapping.erase_in(k(1));
    EXPECT_FALSE(mapping.has_mapping_output(k(10))) << "10 had only input 1";
    EXPECT_EQ(values(mapping.out2in(k(11))), (std::vector<int>{2}));

    mapping.map(k(3), k(12));
    mapping.map(k(2), k(12));
    // erase_out drops 11 from input 2's list, leaving {12}. Erasing 12 then leaves inputs 2 and 3
    // without outputs, so both entries go, unlike with delete_out.
    mapping.erase_out(k(11));
    EXPECT_EQ(values(mapping.in2out(k(2))), (std::vector<int>{12}));
    mapping.erase_out(k(12));
    EXPECT_TRUE(mapping.empty());
}

// A deleted input keeps an entry without output, listed in order; mapping
// it again ends the deletion.
TYPED_TEST(GenericMappingOf, DeletionIsAnEntryWithoutOutput) {
    const auto k = [](int number) { return TestFixture::key(number); };
    typename TestFixture::Mapping mapping;
    mapping.map(k(1), k(10));
    mapping.map(k(2), k(10));
    // map_to_nothing(1) removes the link to 10 and re-adds input 1 at the end with an empty list.
    // Calling it twice on 3 erases and re-adds the last entry, so the order reads 2, 1, 3.
    mapping.map_to_nothing(k(1));
    mapping.map_to_nothing(k(3));
    mapping.map_to_nothing(k(3));
    EXPECT_TRUE(mapping.is_deleted(k(1)));
    EXPECT_TRUE(mapping.is_deleted(k(3)));
    EXPECT_FALSE(mapping.is_deleted(k(2)));
    EXPECT_FALSE(mapping.is_deleted(k(4)));
    EXPECT_TRUE(mapping.has_mapping_input(k(1)));
    EXPECT_TRUE(mapping.in2out(k(1)).empty());
    EXPECT_EQ(values(mapping.out2in(k(10))), (std::vector<int>{2}));
    EXPECT_EQ(keys(mapping.in2out_map()), (std::vector<int>{2, 1, 3}));
    EXPECT_EQ(mapping.size_in(), 3u);

    // Mapping a deleted input appends to its empty list, which ends the deletion.
    mapping.map(k(3), k(30));
    EXPECT_FALSE(mapping.is_deleted(k(3)));
    EXPECT_EQ(values(mapping.in2out(k(3))), (std::vector<int>{30}));
    mapping.erase_in(k(1));
    EXPECT_FALSE(mapping.has_mapping_input(k(1)));
    auto copy = mapping;
    EXPECT_EQ(copy, mapping);
    // In the copy, output 10's only input is 2, so deleting 2 removes 10 there while the original
    // keeps it.
    copy.map_to_nothing(k(2));
    EXPECT_NE(copy, mapping);
    EXPECT_FALSE(copy.has_mapping_output(k(10)));

    // Deleting an output deletes the inputs it leaves without output.
    mapping.map(k(5), k(50));
    mapping.map(k(6), k(50));
    mapping.map(k(6), k(60));
    // Input 5 had only output 50, so it keeps an empty entry and reads as deleted; input 6 keeps
    // {60}.
    mapping.delete_out(k(50));
    mapping.delete_out(k(70)); // absent: nothing happens
    EXPECT_FALSE(mapping.has_mapping_output(k(50)));
    EXPECT_TRUE(mapping.is_deleted(k(5)));
    EXPECT_EQ(values(mapping.in2out(k(6))), (std::vector<int>{60}));
}

TYPED_TEST(GenericMappingOf, RemappedInputGoesToTheEnd) {
    const auto k = [](int number) { return TestFixture::key(number); };
    typename TestFixture::Mapping mapping;
    // Erasing 3 also removes output 30, which is left without input; re-mapping appends both at
    // the end of their sides.
    for (int in : {3, 1, 2}) {
        mapping.map(k(in), k(in * 10));
    }
    mapping.erase_in(k(3));
    mapping.map(k(3), k(30));
    EXPECT_EQ(keys(mapping.in2out_map()), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(keys(mapping.out2in_map()), (std::vector<int>{10, 20, 30}));
    EXPECT_EQ(mapping.in2out_map().size(), 3u);
}

// Two mappings holding the same pairs in the same order are equal however
// their components were numbered, and a copy keeps reading its keys right.
TEST(GenericMapping, PackedKeysCompareByWhatTheyName) {
    const uuid first;
    const uuid second;
    GenericMapping<MeshElement> numbered_late;
    // This mapping meets `second` first, through a pair it then erases, so its packed keys can be
    // numbered differently from numbered_early's; == compares decoded entries, not stored numbers.
    numbered_late.map({second, 7}, {second, 8});
    numbered_late.erase_in({second, 7});
    GenericMapping<MeshElement> numbered_early;
    for (auto* mapping : {&numbered_late, &numbered_early}) {
        mapping->map({first, 0}, {second, 1});
        mapping->map({second, 2}, {first, 3});
    }
    EXPECT_EQ(numbered_late, numbered_early);
    const auto copy = numbered_late;
    // The copy must still decode its keys after the original is cleared.
    numbered_late.clear();
    EXPECT_TRUE(numbered_late.empty());
    EXPECT_EQ(copy, numbered_early);
    EXPECT_EQ(copy.in2out({second, 2}).front(), (MeshElement{first, 3}));
    numbered_early.map({first, 0}, {first, 1});
    EXPECT_NE(copy, numbered_early);

    // The moved-to mapping holds {first, 0} with outputs {second, 1} and {first, 1}; the source
    // must end empty and take new pairs.
    const auto moved = std::move(numbered_early);
    EXPECT_TRUE(numbered_early.empty()) << "moved from";
    numbered_early.map({second, 4}, {first, 5});
    EXPECT_EQ(numbered_early.in2out({second, 4}).front(),
              (MeshElement{first, 5}));
    EXPECT_EQ(moved.in2out({first, 0}).size(), 2u);
}

TEST(GenericMapping, MissingKeysThrowOutOfRange) {
    GenericMapping<MeshVertex> mapping;
    const MeshVertex vertex{uuid{}, 0};
    // No key of this vertex's component was ever stored, so the lookup throws the same
    // std::out_of_range that LinkedHashMap::at gives. Erasing unknown keys does nothing.
    EXPECT_THROW(mapping.in2out(vertex), std::out_of_range);
    EXPECT_THROW(mapping.out2in(vertex), std::out_of_range);
    mapping.erase_in(vertex);
    mapping.erase_out(vertex);
    EXPECT_TRUE(mapping.empty());
}

TEST(GenericMapping, CopiesAreIndependent) {
    // Int inputs are stored as they are and MeshElement outputs packed, so equality goes through
    // decoded views.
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
