/*
 * Checks that VertexCycle brings a vertex list to one rotation and direction. Cycles that match up
 * to rotation or reversal then compare and hash alike, while another cyclic order or length stays
 * distinct, and a two-entry std::array becomes the sorted edge.
 */
#include <quarn/basic/detail/vertex_cycle.h>

#include <array>
#include <vector>

#include <absl/container/flat_hash_set.h>
#include <gtest/gtest.h>

#include <quarn/basic/index.h>

namespace quarn {
namespace {
using Cycle = detail::VertexCycle<std::vector<index_t>>;

TEST(VertexCycle, NormalisesRotationAndDirection) {
    struct Case {
        std::vector<index_t> input;
        std::vector<index_t> normalised;
    };
    const Case cases[] = {
        {{5, 3, 8}, {3, 5, 8}},       // towards the smaller neighbour
        {{8, 3, 5}, {3, 5, 8}},       // reversed direction, same cycle
        {{2, 9, 4, 7}, {2, 7, 4, 9}}, // 7 < 9: walk backwards
        {{4, 9, 2, 1}, {1, 2, 9, 4}}, {{6}, {6}}, {{}, {}},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(Cycle{test.input}.vertices(), test.normalised);
    }
}

TEST(VertexCycle, EqualityIgnoresRotationAndDirectionOnly) {
    const Cycle square{{0, 1, 2, 3}};
    EXPECT_EQ(square, Cycle({2, 3, 0, 1}));
    EXPECT_EQ(square, Cycle({3, 2, 1, 0}));
    EXPECT_NE(square, Cycle({0, 2, 1, 3})) << "another cyclic order";
    EXPECT_NE(square, Cycle({0, 1, 2}));
    // {1, 0, 3, 2} rotates to {0, 3, 2, 1} and reverses to {0, 1, 2, 3}, the square itself, so the
    // set keeps one entry.
    absl::flat_hash_set<Cycle> set{square, Cycle{{1, 0, 3, 2}}};
    EXPECT_EQ(set.size(), 1u);
}

TEST(VertexCycle, EdgeIsTheSortedPair) {
    using Edge = detail::VertexCycle<std::array<index_t, 2>>;
    EXPECT_EQ(Edge({7, 3}).vertices(), (std::array<index_t, 2>{3, 7}));
    EXPECT_EQ(Edge({7, 3}), Edge({3, 7}));
}
} // namespace
} // namespace quarn
