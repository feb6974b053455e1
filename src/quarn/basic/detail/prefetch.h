#pragma once

#include <quarn/basic/index.h>

namespace quarn {
namespace detail {
// How many elements ahead a pass over a large table asks for the memory
// it will read at random: far enough for the fetch to arrive in time,
// near enough for the line to still be cached when used.
constexpr index_t PREFETCH_AHEAD = 32;

// Asks the processor to start fetching the cache line of `address`: a
// pass that reads at random over tables larger than the caches then waits
// on several fetches at once instead of one after the other. A hint only.
inline void prefetch(const void* address) {
    __builtin_prefetch(address);
}

// The same for a line about to be written.
inline void prefetch_for_write(const void* address) {
    __builtin_prefetch(address, 1);
}
} // namespace detail
} // namespace quarn
