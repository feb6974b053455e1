/*
 * Checks that CycleList::repeated pairs each cycle with the first earlier cycle of the same
 * content once VertexCycle has normalised it. The cases cover reversal, rotation, a shared first
 * vertex, a shorter cycle, several copies, and vertex numbers far beyond the cycle count, which
 * make repeated() bucket by hash instead of by first vertex.
 */
#include <quarn/basic/detail/cycle_list.h>

#include <gtest/gtest.h>

#include <quarn/basic/detail/vertex_cycle.h>

namespace quarn {
namespace detail {
namespace {
using Pairs = std::vector<std::pair<index_t, index_t>>;

TEST(CycleList, RepeatedCyclesPointToTheirFirstOccurrence) {
    struct Case {
        const char* title;
        std::vector<std::vector<index_t>> cycles;
        Pairs repeated;
    };
    // Each expected pair is (repeating cycle, its first occurrence), ordered by the repeating
    // index.
    const std::vector<Case> cases{
        {"no repetition", {{0, 1, 2}, {1, 2, 3}, {0, 2, 3}}, {}},
        {"same vertices, either direction, any start",
         {{4, 5, 6}, {0, 1, 2}, {6, 5, 4}, {5, 6, 4}},
         {{2, 0}, {3, 0}}},
        {"same first vertex, other cycles",
         {{0, 1, 2}, {0, 2, 3}, {0, 1, 2, 3}, {0, 3, 2, 1}, {0, 2, 1}},
         {{3, 2}, {4, 0}}},
        {"a shorter cycle is another cycle", {{0, 1, 2}, {0, 1, 2, 3}}, {}},
        {"many copies",
         {{7, 8, 9}, {7, 8, 9}, {9, 8, 7}, {1, 2, 3}, {7, 8, 9}},
         {{1, 0}, {2, 0}, {4, 0}}},
        {"vertex numbers far beyond the cycle count, NO_ID among them",
         {{4000000000u, 4000000001u, NO_ID},
          {0, 1, 2},
          {NO_ID, 4000000001u, 4000000000u},
          {2, 1, 0}},
         {{2, 0}, {3, 1}}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.title);
        CycleList list;
        for (const auto& vertices : test.cycles) {
            // repeated() compares stored vertices exactly, so {6, 5, 4} matches {4, 5, 6} only
            // after this normalisation.
            const VertexCycle<std::vector<index_t>> cycle{vertices};
            list.add(cycle.vertices());
        }
        EXPECT_EQ(list.repeated(), test.repeated);
    }
}
} // namespace
} // namespace detail
} // namespace quarn
