#pragma once

#include <optional>
#include <string_view>
#include <utility>

#include <quarn/conversion/conversion_export.h>

namespace quarn {
namespace detail {
// Throws QuarnConversionModelException (kind 1, broken expectation)
// "[operation] Missing <what>".
[[noreturn]] QUARN_CONVERSION_API void
throw_missing_value(std::string_view operation, std::string_view what);

// Returns the value of `optional`, which the algorithm guarantees to be
// set; throws as throw_missing_value does when it is not, instead of the
// bare std::bad_optional_access that optional::value() gives.
template <typename T>
const T& expect_value(const std::optional<T>& optional,
                      std::string_view operation, std::string_view what) {
    if (!optional) {
        throw_missing_value(operation, what);
    }
    return *optional;
}

// The same for an optional the caller gives up, whose value is moved out.
template <typename T>
T expect_value(std::optional<T>&& optional, std::string_view operation,
               std::string_view what) {
    if (!optional) {
        throw_missing_value(operation, what);
    }
    return std::move(*optional);
}
} // namespace detail
} // namespace quarn
