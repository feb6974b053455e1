/*
 * Tests that a Library singleton runs do_initialize once across threads and repeated calls, keeps
 * the first name and retries after a throw, and that a singleton's constructor may ask for another
 * singleton.
 */
#include <quarn/basic/library.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace quarn {
namespace {
class CountingLibrary : public Library {
public:
    std::atomic<int> runs{0};

private:
    // Friendship lets the singleton registry reach the private constructor.
    friend class Singleton;
    CountingLibrary() = default;
    void do_initialize() override { ++runs; }
};

class FailingOnceLibrary : public Library {
public:
    int attempts{0};

private:
    friend class Singleton;
    FailingOnceLibrary() = default;
    void do_initialize() override {
        // The first attempt throws before anything is recorded, so is_initialized stays false and
        // the next call runs do_initialize again, making attempts 2.
        if (++attempts == 1) {
            throw std::runtime_error("first attempt fails");
        }
    }
};

struct Dependent : Singleton {
    // The constructor asks the registry for CountingLibrary while Dependent itself is being
    // created.
    Dependent() : dependency(Singleton::instance<CountingLibrary>()) {}
    CountingLibrary& dependency;
};

TEST(Library, InitializesOnceWhateverTheNumberOfCalls) {
    auto& library = Singleton::instance<CountingLibrary>();
    EXPECT_EQ(&library, &Singleton::instance<CountingLibrary>());
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        // Four threads race on the first call; call_once runs one of them and the others wait. The
        // later "Again" call returns at once, so runs stays 1 and the name stays "Test".
        threads.emplace_back([] {
            Singleton::instance<CountingLibrary>().call_initialize("Test");
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    library.call_initialize("Again");
    EXPECT_EQ(library.runs.load(), 1);
    EXPECT_TRUE(library.is_initialized());
    EXPECT_EQ(library.name(), "Test");
}

TEST(Library, FailedInitializationIsRetried) {
    auto& library = Singleton::instance<FailingOnceLibrary>();
    EXPECT_THROW(library.call_initialize("Failing"), std::runtime_error);
    EXPECT_FALSE(library.is_initialized());
    library.call_initialize("Failing");
    EXPECT_TRUE(library.is_initialized());
    EXPECT_EQ(library.attempts, 2);
}

TEST(Singleton, ConstructorMayAskForAnotherSingleton) {
    auto& dependent = Singleton::instance<Dependent>();
    EXPECT_EQ(&dependent.dependency, &Singleton::instance<CountingLibrary>());
}
} // namespace
} // namespace quarn
