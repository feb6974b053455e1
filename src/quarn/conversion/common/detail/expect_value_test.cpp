#include <quarn/conversion/common/detail/expect_value.h>

#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include <quarn/basic/index.h>
#include <quarn/conversion/common/quarn_conversion_exception.h>

namespace quarn {
namespace detail {
namespace {
// A set optional gives its value, moved out when the optional is given up;
// an empty one the library's exception, kind 1, naming the operation,
// where optional::value() would throw std::bad_optional_access.
TEST(ExpectValue, GivesTheValueOrThrowsTheLibraryException) {
    const std::optional<index_t> set{7};
    EXPECT_EQ(expect_value(set, "op", "x"), 7u);
    auto owner = expect_value(
        std::optional<std::unique_ptr<int>>{std::make_unique<int>(3)}, "op",
        "x");
    EXPECT_EQ(*owner, 3);

    try {
        expect_value(std::optional<index_t>{}, "Solid::edge",
                     "edge of vertices 1 and 2");
        FAIL() << "no exception";
    } catch (const QuarnConversionModelException& error) {
        EXPECT_EQ(error.kind(), ExceptionKind::BROKEN_EXPECTATION);
        EXPECT_STREQ(error.what(),
                     "[Solid::edge] Missing edge of vertices 1 and 2");
    }
}
} // namespace
} // namespace detail
} // namespace quarn
