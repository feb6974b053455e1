#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <quarn/basic/uuid.h>
#include <quarn/mesh/attribute_read_only.h>
#include <quarn/mesh/detail/attribute_transfer.h>

namespace quarn {
// Attribute storing one value per element; elements added by the manager
// start with the default value. Each value is a separate object, bool
// included, so threads may write distinct elements at the same time.
// The library compiles it for the value types listed at the end of this
// file; any other value type is built from this header where it is used
// (Abseil containers among them: their symbols are not exported).
template <typename T>
class QUARN_MESH_API VariableAttribute final : public ReadOnlyAttribute<T> {
public:
    // Name of the storage kind.
    static constexpr std::string_view KIND{"variable"};

    // Builds a detached attribute covering no element; AttributeManager
    // sizes the ones it creates.
    VariableAttribute(std::string name, T default_value,
                      const AttributeProperties& properties = {})
        : ReadOnlyAttribute<T>(std::move(name), properties),
          default_value_(std::move(default_value)) {}

    // Returns the value of `element` (see ReadOnlyAttribute::value).
    const T& value(index_t element) const override {
        this->check_element("[VariableAttribute::value]", element);
        return values_[element].value;
    }

    // Returns the value given to new elements.
    const T& default_value() const override { return default_value_; }

    // Replaces the value of `element`. Throws OpenQuarnMeshException
    // (kind 0) when `element` is out of range.
    void set_value(index_t element, T value) {
        this->check_element("[VariableAttribute::set_value]", element);
        values_[element].value = std::move(value);
    }

    // Calls modify(value) on the value of `element`, which it may change.
    // Throws OpenQuarnMeshException (kind 0) when `element` is out of range.
    template <typename Modifier>
    void modify_value(index_t element, Modifier&& modify) {
        this->check_element("[VariableAttribute::modify_value]", element);
        modify(values_[element].value);
    }

    // Returns "variable".
    std::string_view kind() const override { return KIND; }

private:
    // Wraps each value so that bool values are not packed into shared
    // bytes the way std::vector<bool> does.
    struct Slot {
        T value;
    };

    // Element bookkeeping for the manager: see AttributeBase.
    void resize(index_t nb_elements) override {
        values_.resize(nb_elements, Slot{default_value_});
        this->set_nb_elements(nb_elements);
    }

    void reserve(index_t capacity) override { values_.reserve(capacity); }

    void renumber_elements(const std::vector<index_t>& old2new,
                           index_t nb_elements) override {
        std::vector<Slot> renumbered(nb_elements, Slot{default_value_});
        for (std::size_t old = 0; old < old2new.size(); ++old) {
            if (old2new[old] != NO_ID) {
                renumbered[old2new[old]] = std::move(values_[old]);
            }
        }
        values_.swap(renumbered);
        this->set_nb_elements(nb_elements);
    }

    void copy_value(index_t from, index_t to) override {
        if (from != to) {
            values_[to] = values_[from];
        }
    }

    void import_values(
        const AttributeBase& source,
        absl::Span<const detail::AttributeTransfer> transfers) override {
        const auto& values =
            static_cast<const VariableAttribute&>(source).values_;
        for (const auto& transfer : transfers) {
            values_[transfer.to] = values[transfer.from];
        }
    }

    void interpolate_value(const AttributeLinearInterpolation& interpolation,
                           index_t target) override {
        values_[target].value = this->interpolated_value(interpolation);
    }

    std::shared_ptr<AttributeBase> clone() const override {
        return std::make_shared<VariableAttribute>(*this);
    }

    std::shared_ptr<AttributeBase>
    clone_definition(index_t nb_elements) const override {
        auto copy = std::make_shared<VariableAttribute>(
            this->name(), default_value_, this->properties());
        copy->resize(nb_elements);
        return copy;
    }

    std::vector<Slot> values_;
    T default_value_;
};

extern template class VariableAttribute<bool>;
extern template class VariableAttribute<int>;
extern template class VariableAttribute<index_t>;
extern template class VariableAttribute<float>;
extern template class VariableAttribute<double>;
extern template class VariableAttribute<uuid>;
extern template class VariableAttribute<std::string>;
extern template class VariableAttribute<std::array<double, 2>>;
extern template class VariableAttribute<std::array<double, 3>>;
extern template class VariableAttribute<std::vector<index_t>>;
} // namespace quarn
