#pragma once

#include <cstddef>

namespace quarn::bench {
// Heap bytes allocated through operator new and not yet freed.
std::size_t current_bytes();

// Largest value current_bytes() reached since the last reset_peak().
std::size_t peak_bytes();

// Restarts the peak from the current value.
void reset_peak();
} // namespace quarn::bench
