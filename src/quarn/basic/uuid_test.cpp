/*
 * Tests uuid: that new identifiers made on several threads never collide, that the text form
 * round-trips and shows version 4, that malformed text is rejected with an INVALID_INPUT message
 * starting with the constructor's tag, and that ordering compares the high half first.
 */
#include <quarn/basic/uuid.h>

#include <thread>
#include <vector>

#include <absl/container/flat_hash_set.h>
#include <gtest/gtest.h>

#include <quarn/basic/openquarn_exception.h>

namespace quarn {
namespace {
TEST(Uuid, NewIdentifiersAreDistinctAcrossThreads) {
    constexpr int PER_THREAD = 20000;
    // Each thread appends only to its own vector, so the test needs no lock; the results are read
    // only after every join.
    std::vector<std::vector<uuid>> made(4);
    std::vector<std::thread> threads;
    for (auto& ids : made) {
        threads.emplace_back([&ids] {
            for (int i = 0; i < PER_THREAD; ++i) {
                ids.emplace_back();
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    absl::flat_hash_set<uuid> all;
    for (const auto& ids : made) {
        all.insert(ids.begin(), ids.end());
    }
    // The set merges equal identifiers, so a size of 4 × 20000 = 80000 means no duplicate within a
    // thread or across threads.
    EXPECT_EQ(all.size(), 4u * PER_THREAD);
}

TEST(Uuid, TextRoundTripAndVersion) {
    const uuid id;
    const auto text = id.string();
    ASSERT_EQ(text.size(), 36u);
    // Index 14 is the first digit of the third group, which holds the version nibble set at
    // generation.
    EXPECT_EQ(text[14], '4') << "random identifiers are version 4";
    EXPECT_EQ(uuid{text}, id);
    // Mixed-case input parses, and string() prints it back in lower case.
    EXPECT_EQ(uuid{"0123ABCD-4567-89ab-CDEF-0123456789ab"}.string(),
              "0123abcd-4567-89ab-cdef-0123456789ab");
}

TEST(Uuid, RejectsMalformedText) {
    // Cases: empty, one digit short (35 characters), one digit too many (37), a digit where the
    // first dash belongs, and a non-hex 'g'.
    for (const char* text : {"", "0123abcd-4567-89ab-cdef-0123456789a",
                             "0123abcd-4567-89ab-cdef-0123456789abc",
                             "0123abcd44567-89ab-cdef-0123456789ab",
                             "0123abcd-4567-89ab-cdef-0123456789ag"}) {
        SCOPED_TRACE(text);
        try {
            uuid{std::string_view{text}};
            FAIL() << "no exception";
        } catch (const OpenQuarnBasicException& e) {
            EXPECT_EQ(e.kind(), ExceptionKind::INVALID_INPUT);
            EXPECT_EQ(std::string{e.what()}.rfind("[uuid::uuid]", 0), 0u);
        }
    }
}

TEST(Uuid, OrderFollowsHalves) {
    // a has the larger low half (9 > 0) yet is less than b, since the high half decides first.
    const auto a = uuid::from_halves(1, 9);
    const auto b = uuid::from_halves(2, 0);
    const auto c = uuid::from_halves(2, 1);
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    EXPECT_FALSE(c < a);
    EXPECT_NE(a, b);
    EXPECT_EQ(uuid::from_halves(2, 1), c);
}
} // namespace
} // namespace quarn
