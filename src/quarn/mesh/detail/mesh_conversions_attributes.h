#pragma once

#include <utility>
#include <vector>

#include <quarn/basic/index.h>

namespace quarn {
class AttributeManager;

namespace detail {
// Gives `target`, whose element count stays, every attribute of `source`
// with its values, whatever its properties: element main_targets[i] takes
// the values of source element i, then each pair (from, to) of `copies`
// gives target element `to` the values of target element `from`. The
// main targets are distinct, at most the target's element count; the
// target elements no source reaches take the default values. Linear.
void carry_attributes(const AttributeManager& source, AttributeManager& target,
                      const std::vector<index_t>& main_targets,
                      const std::vector<std::pair<index_t, index_t>>& copies);

// Returns 0, 1, ..., `size` - 1: main targets keeping the numbering.
std::vector<index_t> same_numbering(index_t size);
} // namespace detail
} // namespace quarn
