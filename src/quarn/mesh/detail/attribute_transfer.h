#pragma once

#include <quarn/basic/index.h>

namespace quarn {
namespace detail {
// One value move of an import: the value of source element `from` goes to
// target element `to`. Imports apply their moves in order, so a later move
// to the same target wins.
struct AttributeTransfer {
    // Source element.
    index_t from;
    // Target element.
    index_t to;
};
} // namespace detail
} // namespace quarn
