/*
 * Builds and throws the broken-expectation exception that expect_value raises, with a message such
 * as "[Solid::edge] Missing edge of vertices 1 and 2".
 */
#include <quarn/conversion/common/detail/expect_value.h>

#include <quarn/basic/concat.h>
#include <quarn/conversion/common/quarn_conversion_exception.h>

namespace quarn {
namespace detail {
void throw_missing_value(std::string_view operation, std::string_view what) {
    throw QuarnConversionModelException(
        {}, ExceptionKind::BROKEN_EXPECTATION,
        concat("[", operation, "] Missing ", what));
}
} // namespace detail
} // namespace quarn
