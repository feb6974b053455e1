#pragma once

#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include <quarn/mesh/attribute_base.h>
#include <quarn/mesh/detail/attribute_interpolation.h>
#include <quarn/mesh/detail/attribute_type_name.h>

namespace quarn {
// Attribute whose values have type T, read the same way whatever the
// storage kind; AttributeManager::find_attribute<T> returns this view.
template <typename T>
class QUARN_MESH_API ReadOnlyAttribute : public AttributeBase {
public:
    // Returns the value of `element`. Throws OpenQuarnMeshException (kind 0)
    // when `element` is out of range. The reference stays valid until the
    // attribute is next changed.
    virtual const T& value(index_t element) const = 0;

    // Returns the value elements hold until they are set.
    virtual const T& default_value() const = 0;

    // Returns the readable name of T.
    std::string type() const final {
        return detail::readable_type_name(typeid(T));
    }

    // Tells whether T is arithmetic (bool included).
    bool is_genericable() const final { return std::is_arithmetic_v<T>; }

    // Returns static_cast<float> of the value; see AttributeBase.
    float generic_value(index_t element) const final {
        if constexpr (std::is_arithmetic_v<T>) {
            return static_cast<float>(value(element));
        } else {
            throw_not_genericable();
        }
    }

    // Compares two values; see AttributeBase.
    bool same_generic_values(index_t a, index_t b) const final {
        if constexpr (std::is_integral_v<T>) {
            return value(a) == value(b);
        } else if constexpr (std::is_arithmetic_v<T>) {
            return generic_value(a) == generic_value(b);
        } else {
            throw_not_genericable();
        }
    }

protected:
    // Builds an attribute covering no element.
    ReadOnlyAttribute(std::string name, const AttributeProperties& properties)
        : AttributeBase(std::move(name), properties) {}

    // Returns the value an interpolated element gets: the weighted sum when
    // the attribute is interpolable and T blendable, otherwise the value of
    // the first listed element of largest weight. Indices are checked by
    // the caller.
    T interpolated_value(
        const AttributeLinearInterpolation& interpolation) const {
        if constexpr (detail::IsBlendable<T>::value) {
            if (properties().interpolable) {
                return detail::blend<T>(interpolation,
                                        [this](index_t element) -> const T& {
                                            return value(element);
                                        });
            }
        }
        return value(detail::largest_weight_element(interpolation));
    }
};
} // namespace quarn
