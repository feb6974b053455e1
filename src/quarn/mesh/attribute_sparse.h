#pragma once

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <absl/container/flat_hash_map.h>

#include <quarn/basic/uuid.h>
#include <quarn/mesh/attribute_read_only.h>
#include <quarn/mesh/detail/attribute_transfer.h>

namespace quarn {
// Attribute storing only the values that were set, in a hash map; every
// other element shows the default value. Suits attributes set on few
// elements. Writes may insert into the map, so they must not run
// concurrently with anything else on the attribute.
// The library compiles it for the value types listed at the end of this
// file; any other value type is built from this header where it is used
// (Abseil containers among them: their symbols are not exported).
template <typename T>
class QUARN_MESH_API SparseAttribute final : public ReadOnlyAttribute<T> {
public:
    // Name of the storage kind.
    static constexpr std::string_view KIND{"sparse"};

    // Builds a detached attribute covering no element; AttributeManager
    // sizes the ones it creates.
    SparseAttribute(std::string name, T default_value,
                    const AttributeProperties& properties = {})
        : ReadOnlyAttribute<T>(std::move(name), properties),
          default_value_(std::move(default_value)) {}

    // Returns the value of `element` (see ReadOnlyAttribute::value); the
    // reference stays valid until the next write.
    const T& value(index_t element) const override {
        this->check_element("[SparseAttribute::value]", element);
        const auto it = values_.find(element);
        return it == values_.end() ? default_value_ : it->second;
    }

    // Returns the value of elements never set.
    const T& default_value() const override { return default_value_; }

    // Replaces the value of `element`. Throws OpenQuarnMeshException
    // (kind 0) when `element` is out of range.
    void set_value(index_t element, T value) {
        this->check_element("[SparseAttribute::set_value]", element);
        values_.insert_or_assign(element, std::move(value));
    }

    // Calls modify(value) on the value of `element`, which it may change;
    // an unset element is first given the default. Throws
    // OpenQuarnMeshException (kind 0) when `element` is out of range.
    template <typename Modifier>
    void modify_value(index_t element, Modifier&& modify) {
        this->check_element("[SparseAttribute::modify_value]", element);
        modify(values_.try_emplace(element, default_value_).first->second);
    }

    // Returns the number of elements holding a set value.
    std::size_t nb_set_values() const { return values_.size(); }

    // Returns the elements holding a set value, in increasing order (a
    // sort of their number).
    std::vector<index_t> set_elements() const {
        std::vector<index_t> elements;
        elements.reserve(values_.size());
        for (const auto& entry : values_) {
            elements.push_back(entry.first);
        }
        std::sort(elements.begin(), elements.end());
        return elements;
    }

    // Returns "sparse".
    std::string_view kind() const override { return KIND; }

private:
    // Element bookkeeping for the manager: see AttributeBase. An element
    // unset in a source leaves its target unset too.
    void resize(index_t nb_elements) override {
        if (nb_elements < this->nb_elements()) {
            for (auto it = values_.begin(); it != values_.end();) {
                if (it->first >= nb_elements) {
                    values_.erase(it++);
                } else {
                    ++it;
                }
            }
        }
        this->set_nb_elements(nb_elements);
    }

    void reserve(index_t) override {}

    void renumber_elements(const std::vector<index_t>& old2new,
                           index_t nb_elements) override {
        absl::flat_hash_map<index_t, T> renumbered;
        renumbered.reserve(values_.size());
        for (auto& entry : values_) {
            const auto target = old2new[entry.first];
            if (target != NO_ID) {
                renumbered.emplace(target, std::move(entry.second));
            }
        }
        values_.swap(renumbered);
        this->set_nb_elements(nb_elements);
    }

    void copy_value(index_t from, index_t to) override {
        if (from == to) {
            return;
        }
        const auto it = values_.find(from);
        if (it == values_.end()) {
            values_.erase(to);
            return;
        }
        // Copy first: inserting `to` may rehash and move the source value.
        T value = it->second;
        values_.insert_or_assign(to, std::move(value));
    }

    void import_values(
        const AttributeBase& source,
        absl::Span<const detail::AttributeTransfer> transfers) override {
        const auto& values =
            static_cast<const SparseAttribute&>(source).values_;
        for (const auto& transfer : transfers) {
            const auto it = values.find(transfer.from);
            if (it == values.end()) {
                values_.erase(transfer.to);
            } else {
                values_.insert_or_assign(transfer.to, it->second);
            }
        }
    }

    void interpolate_value(const AttributeLinearInterpolation& interpolation,
                           index_t target) override {
        values_.insert_or_assign(target,
                                 this->interpolated_value(interpolation));
    }

    std::shared_ptr<AttributeBase> clone() const override {
        return std::make_shared<SparseAttribute>(*this);
    }

    std::shared_ptr<AttributeBase>
    clone_definition(index_t nb_elements) const override {
        auto copy = std::make_shared<SparseAttribute>(
            this->name(), default_value_, this->properties());
        copy->resize(nb_elements);
        return copy;
    }

    absl::flat_hash_map<index_t, T> values_;
    T default_value_;
};

extern template class SparseAttribute<bool>;
extern template class SparseAttribute<int>;
extern template class SparseAttribute<index_t>;
extern template class SparseAttribute<float>;
extern template class SparseAttribute<double>;
extern template class SparseAttribute<uuid>;
extern template class SparseAttribute<std::string>;
extern template class SparseAttribute<std::array<double, 2>>;
extern template class SparseAttribute<std::array<double, 3>>;
extern template class SparseAttribute<std::vector<index_t>>;
} // namespace quarn
