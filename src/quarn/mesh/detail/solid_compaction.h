#pragma once

#include <utility>
#include <vector>

#include <quarn/basic/index.h>

namespace quarn {
namespace detail {
// Keeps the values whose entry in `old2new` is not NO_ID, each at its new
// index, and drops the others. New indices never exceed old ones and keep
// their order, so the moves are done in place.
template <typename T>
void compact_values(std::vector<T>& values,
                    const std::vector<index_t>& old2new) {
    index_t kept = 0;
    for (index_t old = 0; old < old2new.size(); ++old) {
        if (old2new[old] == NO_ID) {
            continue;
        }
        if (old2new[old] != old) {
            values[old2new[old]] = std::move(values[old]);
        }
        ++kept;
    }
    values.resize(kept);
}
} // namespace detail
} // namespace quarn
