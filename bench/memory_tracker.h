#pragma once

#include <cstddef>

namespace quarn::bench {
// Heap bytes allocated through operator new and not yet freed.
std::size_t current_bytes();

// Largest value current_bytes() reached since the last reset_peak().
std::size_t peak_bytes();

// Restarts the peak from the current value.
void reset_peak();

// Minor page faults of the process so far: first touches of fresh pages.
// Their cost depends much on the host (a few microseconds each on a
// virtual machine), so the benchmarks that allocate a lot report them.
std::size_t minor_page_faults();
} // namespace quarn::bench
