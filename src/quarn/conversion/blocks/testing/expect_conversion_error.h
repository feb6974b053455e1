#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include <quarn/conversion/common/quarn_conversion_exception.h>

namespace quarn {
namespace testing {
// Runs `action` and checks that it throws QuarnConversionModelException of
// `kind` whose message starts with `prefix`.
inline void expect_conversion_error(const std::function<void()>& action,
                                    std::uint8_t kind,
                                    const std::string& prefix) {
    SCOPED_TRACE(prefix);
    try {
        action();
        ADD_FAILURE() << "no exception";
    } catch (const QuarnConversionModelException& e) {
        EXPECT_EQ(e.kind(), kind);
        EXPECT_EQ(std::string{e.what()}.rfind(prefix, 0), 0u) << e.what();
    }
}
} // namespace testing
} // namespace quarn
