#include <quarn/mesh/detail/attribute_interpolation.h>

namespace quarn {
namespace detail {
index_t
largest_weight_element(const AttributeLinearInterpolation& interpolation) {
    // Strictly greater keeps the first element on ties.
    std::size_t best = 0;
    for (std::size_t term = 1; term < interpolation.lambdas.size(); ++term) {
        if (interpolation.lambdas[term] > interpolation.lambdas[best]) {
            best = term;
        }
    }
    return interpolation.indices[best];
}
} // namespace detail
} // namespace quarn
