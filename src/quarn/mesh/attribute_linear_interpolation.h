#pragma once

#include <vector>

#include <quarn/basic/index.h>

namespace quarn {
// Recipe of a new element as a weighted combination of existing ones:
// element indices[i] weighs lambdas[i]. Both lists have the same length;
// the weights need not sum to one.
struct AttributeLinearInterpolation {
    // Elements combined.
    std::vector<index_t> indices;
    // Weight of each element, in the order of `indices`.
    std::vector<double> lambdas;
};
} // namespace quarn
