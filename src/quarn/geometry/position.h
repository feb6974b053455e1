#pragma once

#include <cstdint>

namespace quarn {
// Where a point lies with respect to a closed region. Only `inside` counts
// as inside.
enum class Position : std::uint8_t {
    outside = 0,
    inside = 1,
    on_boundary = 2,
};
} // namespace quarn
