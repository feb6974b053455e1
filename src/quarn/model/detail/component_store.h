#pragma once

#include <memory>
#include <utility>
#include <vector>

#include <quarn/basic/concat.h>
#include <quarn/basic/linked_hash_map.h>
#include <quarn/basic/openquarn_exception.h>
#include <quarn/basic/uuid.h>
#include <quarn/model/component_range.h>

namespace quarn {
namespace detail {
// The components of one type of a model, in creation order; removals keep
// the order of the others. Lookups by uuid are O(1).
template <typename Component>
class ComponentStore {
public:
    index_t size() const { return static_cast<index_t>(components_.size()); }

    bool contains(const uuid& id) const { return components_.contains(id); }

    // Returns the component `id`; throws OpenQuarnModelException (kind 0)
    // naming `operation` when absent.
    const Component& at(const uuid& id, const char* operation) const {
        const auto it = components_.find(id);
        if (it == components_.end()) {
            throw_unknown(id, operation);
        }
        return *it->second;
    }
    Component& modifiable(const uuid& id, const char* operation) {
        const auto it = components_.find(id);
        if (it == components_.end()) {
            throw_unknown(id, operation);
        }
        return *it->second;
    }

    ComponentRange<Component> range() const {
        std::vector<const Component*> list;
        list.reserve(components_.size());
        for (const auto& entry : components_) {
            list.push_back(entry.second.get());
        }
        return ComponentRange<Component>{std::move(list)};
    }

    // Throws OpenQuarnModelException (kind 0) naming `operation` when `id`
    // is taken.
    void check_free(const uuid& id, const char* operation) const {
        if (components_.contains(id)) {
            throw OpenQuarnModelException(
                {}, ExceptionKind::INVALID_INPUT,
                concat("[", operation, "] A ",
                       Component::component_type_static().get(), " with uuid ",
                       id, " already exists"));
        }
    }

    // Adds `component`; throws OpenQuarnModelException (kind 0) when its
    // uuid is taken.
    Component& add(std::unique_ptr<Component> component,
                   const char* operation) {
        const auto id = component->id();
        check_free(id, operation);
        return *components_.try_emplace(id, std::move(component)).first->second;
    }

    // Removes the component `id` and returns it; throws like at().
    std::unique_ptr<Component> remove(const uuid& id, const char* operation) {
        const auto it = components_.find(id);
        if (it == components_.end()) {
            throw_unknown(id, operation);
        }
        auto component = std::move(it->second);
        components_.erase(it);
        return component;
    }

    static void set_active(Component& component, bool active) {
        component.active_ = active;
    }

    template <typename Mesh>
    static std::unique_ptr<Mesh> replace_mesh(Component& component,
                                              std::unique_ptr<Mesh> mesh) {
        return std::exchange(component.mesh_, std::move(mesh));
    }

    void clear() { components_.clear(); }

private:
    [[noreturn]] static void throw_unknown(const uuid& id,
                                           const char* operation) {
        throw OpenQuarnModelException(
            {}, ExceptionKind::INVALID_INPUT,
            concat("[", operation, "] No ",
                   Component::component_type_static().get(), " with uuid ",
                   id));
    }

    LinkedHashMap<uuid, std::unique_ptr<Component>> components_;
};
} // namespace detail
} // namespace quarn
