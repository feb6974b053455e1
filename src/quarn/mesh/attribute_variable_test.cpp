/*
 * Checks that concurrent writes to distinct bool elements all survive, and that modify_value
 * changes only the chosen element's own copy of the value.
 */
#include <quarn/mesh/attribute_variable.h>

#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <quarn/mesh/attribute_manager.h>

namespace quarn {
namespace {
TEST(VariableAttribute, ThreadsWritingDistinctBoolElementsLoseNothing) {
    // Neighbouring elements belong to different threads: packed bits would
    // make their writes race on shared bytes and drop some of them.
    constexpr index_t NB_ELEMENTS = 4096;
    constexpr index_t NB_THREADS = 4;
    AttributeManager manager;
    manager.resize(NB_ELEMENTS);
    const auto flags =
        manager.find_or_create_attribute<VariableAttribute, bool>("flags",
                                                                  false);
    std::vector<std::thread> threads;
    // Thread t owns elements t, t + 4, t + 8 and so on, so elements 0 and 1 belong to different
    // threads yet would share one byte if the bits were packed.
    for (index_t thread = 0; thread < NB_THREADS; ++thread) {
        threads.emplace_back([&flags, thread] {
            // Each flag is flipped 201 times, an odd number, so a flag that starts false must end
            // true.
            for (int round = 0; round < 201; ++round) {
                for (index_t element = thread; element < NB_ELEMENTS;
                     element += NB_THREADS) {
                    flags->modify_value(element,
                                        [](bool& flag) { flag = !flag; });
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // An odd number of flips leaves every flag set.
    index_t nb_set = 0;
    for (index_t element = 0; element < NB_ELEMENTS; ++element) {
        nb_set += flags->value(element) ? 1 : 0;
    }
    // All 4096 flags must be set: one lost write leaves a flag false and the count short.
    EXPECT_EQ(nb_set, NB_ELEMENTS);
}

TEST(VariableAttribute, ModifyValueChangesTheStoredValue) {
    AttributeManager manager;
    manager.resize(2);
    const auto lists =
        manager
            .find_or_create_attribute<VariableAttribute, std::vector<index_t>>(
                "lists", {7});
    // Element 1 starts as a copy of the default {7}; changing it must leave element 0 and the
    // default untouched.
    lists->modify_value(1,
                        [](std::vector<index_t>& list) { list.push_back(8); });
    EXPECT_EQ(lists->value(0), (std::vector<index_t>{7}));
    EXPECT_EQ(lists->value(1), (std::vector<index_t>{7, 8}));
    EXPECT_EQ(lists->default_value(), (std::vector<index_t>{7}));
}
} // namespace
} // namespace quarn
