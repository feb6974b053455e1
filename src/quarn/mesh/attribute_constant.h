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
// Attribute holding one value shared by all elements; it is also the
// default value. Element edits (copies, interpolation) leave it unchanged;
// an import with at least one moved element copies the source's value.
// The library compiles it for the value types listed at the end of this
// file; any other value type is built from this header where it is used
// (Abseil containers among them: their symbols are not exported).
template <typename T>
class QUARN_MESH_API ConstantAttribute final : public ReadOnlyAttribute<T> {
public:
    // Name of the storage kind.
    static constexpr std::string_view KIND{"constant"};

    // Builds a detached attribute covering no element; AttributeManager
    // sizes the ones it creates.
    ConstantAttribute(std::string name, T value,
                      const AttributeProperties& properties = {})
        : ReadOnlyAttribute<T>(std::move(name), properties),
          value_(std::move(value)) {}

    // Returns the shared value.
    const T& value() const { return value_; }

    // Returns the shared value after checking `element` (see
    // ReadOnlyAttribute::value).
    const T& value(index_t element) const override {
        this->check_element("[ConstantAttribute::value]", element);
        return value_;
    }

    // Returns the shared value.
    const T& default_value() const override { return value_; }

    // Replaces the shared value.
    void set_value(T value) { value_ = std::move(value); }

    // Calls modify(value) on the shared value, which it may change.
    template <typename Modifier>
    void modify_value(Modifier&& modify) {
        modify(value_);
    }

    // Returns "constant".
    std::string_view kind() const override { return KIND; }

private:
    // Element bookkeeping for the manager: see AttributeBase.
    void resize(index_t nb_elements) override {
        this->set_nb_elements(nb_elements);
    }

    void reserve(index_t) override {}

    void renumber_elements(const std::vector<index_t>&,
                           index_t nb_elements) override {
        this->set_nb_elements(nb_elements);
    }

    void copy_value(index_t, index_t) override {}

    void import_values(
        const AttributeBase& source,
        absl::Span<const detail::AttributeTransfer> transfers) override {
        if (!transfers.empty()) {
            value_ = static_cast<const ConstantAttribute&>(source).value_;
        }
    }

    void interpolate_value(const AttributeLinearInterpolation&,
                           index_t) override {}

    std::shared_ptr<AttributeBase> clone() const override {
        return std::make_shared<ConstantAttribute>(*this);
    }

    std::shared_ptr<AttributeBase>
    clone_definition(index_t nb_elements) const override {
        auto copy = std::make_shared<ConstantAttribute>(*this);
        copy->set_nb_elements(nb_elements);
        return copy;
    }

    T value_;
};

extern template class ConstantAttribute<bool>;
extern template class ConstantAttribute<int>;
extern template class ConstantAttribute<index_t>;
extern template class ConstantAttribute<float>;
extern template class ConstantAttribute<double>;
extern template class ConstantAttribute<uuid>;
extern template class ConstantAttribute<std::string>;
extern template class ConstantAttribute<std::array<double, 2>>;
extern template class ConstantAttribute<std::array<double, 3>>;
extern template class ConstantAttribute<std::vector<index_t>>;
} // namespace quarn
