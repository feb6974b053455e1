#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <type_traits>

#include <quarn/basic/index.h>
#include <quarn/mesh/attribute_linear_interpolation.h>
#include <quarn/mesh/mesh_export.h>

namespace quarn {
namespace detail {
// Tells whether values of T can be blended by weights: arithmetic types
// other than bool, and std::array of them.
template <typename T>
struct IsBlendable
    : std::bool_constant<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>> {
};
template <typename T, std::size_t N>
struct IsBlendable<std::array<T, N>> : IsBlendable<T> {};

// Returns the first listed element of largest weight. Expects a non-empty
// interpolation.
QUARN_MESH_API index_t
largest_weight_element(const AttributeLinearInterpolation& interpolation);

// Converts a blended number back to T: integers are rounded to nearest and
// clamped to T's range, NaN gives zero for them.
template <typename T>
T from_blend(double value) {
    if constexpr (std::is_integral_v<T>) {
        const double rounded = std::round(value);
        if (std::isnan(rounded)) {
            return T{};
        }
        if (rounded <= static_cast<double>(std::numeric_limits<T>::lowest())) {
            return std::numeric_limits<T>::lowest();
        }
        if (rounded >= static_cast<double>(std::numeric_limits<T>::max())) {
            return std::numeric_limits<T>::max();
        }
        return static_cast<T>(rounded);
    } else {
        return static_cast<T>(value);
    }
}

// Returns the weighted sum of value_of(indices[i]) by lambdas[i], worked
// out in double, component by component for arrays. T must be blendable.
template <typename T, typename ValueOf>
T blend(const AttributeLinearInterpolation& interpolation,
        const ValueOf& value_of) {
    const auto nb_terms = interpolation.indices.size();
    if constexpr (std::is_arithmetic_v<T>) {
        double sum = 0;
        for (std::size_t term = 0; term < nb_terms; ++term) {
            sum += interpolation.lambdas[term] *
                   static_cast<double>(value_of(interpolation.indices[term]));
        }
        return from_blend<T>(sum);
    } else {
        T result{};
        for (std::size_t component = 0; component < result.size();
             ++component) {
            double sum = 0;
            for (std::size_t term = 0; term < nb_terms; ++term) {
                sum += interpolation.lambdas[term] *
                       static_cast<double>(
                           value_of(interpolation.indices[term])[component]);
            }
            result[component] = from_blend<typename T::value_type>(sum);
        }
        return result;
    }
}
} // namespace detail
} // namespace quarn
