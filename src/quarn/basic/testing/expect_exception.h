#pragma once

// Checks shared by the tests of every layer.

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include <quarn/basic/openquarn_exception.h>

namespace quarn {
namespace testing {
// Runs `action` and checks that it throws an Exception of kind 0 whose
// message starts with `prefix`.
template <typename Exception>
void expect_invalid_input(const std::function<void()>& action,
                          const std::string& prefix) {
    SCOPED_TRACE(prefix);
    try {
        action();
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.kind(), ExceptionKind::INVALID_INPUT);
        EXPECT_EQ(std::string{e.what()}.rfind(prefix, 0), 0u) << e.what();
    }
}
} // namespace testing
} // namespace quarn
