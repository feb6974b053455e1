#pragma once

#include <string_view>

namespace quarn {
namespace detail {
// Tells whether `text` is well-formed UTF-8: no stray continuation byte,
// no truncated sequence, no overlong form, no surrogate, nothing beyond
// U+10FFFF.
bool is_valid_utf8(std::string_view text);
} // namespace detail
} // namespace quarn
