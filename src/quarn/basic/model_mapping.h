#pragma once

#include <cstddef>
#include <stdexcept>
#include <utility>

#include <quarn/basic/generic_mapping.h>
#include <quarn/basic/linked_hash_map.h>
#include <quarn/basic/named_type.h>
#include <quarn/basic/openquarn_exception.h>
#include <quarn/basic/uuid.h>

namespace quarn {
// One mapping per component type name ("Corner", "Line", ...). Types
// iterate in the order they were added.
template <typename Mapping = GenericMapping<uuid>>
class ModelMapping {
    using Storage = LinkedHashMap<ComponentType, Mapping>;

public:
    using const_iterator = typename Storage::const_iterator;
    using iterator = typename Storage::iterator;

    // Adds the mapping of `type`. Throws OpenQuarnModelException (kind 0)
    // when the type already has one.
    void emplace(const ComponentType& type, Mapping&& mapping) {
        if (!mappings_.try_emplace(type, std::move(mapping)).second) {
            throw OpenQuarnModelException(
                {}, ExceptionKind::INVALID_INPUT,
                "[ModelMapping::emplace] A mapping with the given "
                "ComponentType is already present, cannot emplace another.");
        }
    }

    // Returns the mapping of `type`. Throws std::out_of_range with what()
    // "absl::container_internal::raw_hash_map<>::at" when absent.
    Mapping& at(const ComponentType& type) {
        const auto it = mappings_.find(type);
        if (it == mappings_.end()) {
            throw std::out_of_range(
                "absl::container_internal::raw_hash_map<>::at");
        }
        return it->second;
    }
    const Mapping& at(const ComponentType& type) const {
        const auto it = mappings_.find(type);
        if (it == mappings_.end()) {
            throw std::out_of_range(
                "absl::container_internal::raw_hash_map<>::at");
        }
        return it->second;
    }

    // Returns the mapping of `type`, adding an empty one when absent.
    Mapping& operator[](const ComponentType& type) { return mappings_[type]; }

    // Tells whether `type` has a mapping.
    bool has_mapping_type(const ComponentType& type) const {
        return mappings_.contains(type);
    }

    // Removes the mapping of `type` if present.
    void erase(const ComponentType& type) { mappings_.erase(type); }

    // Returns the number of component types with a mapping.
    std::size_t size() const { return mappings_.size(); }

    iterator begin() { return mappings_.begin(); }
    iterator end() { return mappings_.end(); }
    const_iterator begin() const { return mappings_.begin(); }
    const_iterator end() const { return mappings_.end(); }

private:
    Storage mappings_;
};
} // namespace quarn
