#pragma once

namespace quarn {
// Length below which two points are the same place for inexact_equal, a
// divisor counts as zero, and elements count as degenerate. Absolute, in
// the units of the coordinates.
constexpr double GLOBAL_EPSILON = 1e-8;
} // namespace quarn
