#pragma once

#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

#include <absl/types/span.h>

#include <quarn/basic/index.h>
#include <quarn/mesh/attribute_properties.h>
#include <quarn/mesh/attribute_read_only.h>
#include <quarn/mesh/detail/attribute_type_name.h>
#include <quarn/mesh/mesh_export.h>

namespace quarn {
template <typename From, typename To>
class GenericMapping;
struct AttributeLinearInterpolation;

// Attributes of one element kind of a mesh (vertices, edges, polygons or
// polyhedra), kept in creation order, all covering exactly nb_elements()
// elements. Attributes are handed out as std::shared_ptr: a deleted
// attribute leaves the manager but stays valid, detached, for its holders.
//
// Thread safety: creation, deletion, clear(), copy() and import() lock
// mutex() exclusively on this manager (import() and copy() also lock the
// source in shared mode). The lookups (find_attribute_base,
// find_attribute, attribute_exists, attribute_names) do not lock: a
// caller that may race with creation or deletion holds mutex() in shared
// mode around them, and must not call a locking method meanwhile. Element
// bookkeeping (resize, delete_elements...) is for a single writer.
//
// A moved-from manager may only be destroyed or assigned to.
class QUARN_MESH_API AttributeManager {
public:
    // Builds a manager with no element and no attribute.
    AttributeManager();
    ~AttributeManager();

    // Take over the attributes of `other`; copying goes through copy().
    AttributeManager(AttributeManager&& other) noexcept;
    AttributeManager& operator=(AttributeManager&& other) noexcept;

    // Returns the number of elements every attribute covers.
    index_t nb_elements() const;

    // Returns the mutex guarding the set of attributes (see the class
    // comment); usable on a const manager.
    std::shared_mutex& mutex() const;

    // Returns the attribute `name` of storage kind Kind (ConstantAttribute,
    // VariableAttribute or SparseAttribute) and value type T, creating it
    // with `default_value` and `properties` on every element when absent.
    // An existing attribute is returned unchanged, whatever the default and
    // properties given. Throws OpenQuarnMeshException (kind 0) when `name`
    // exists with another kind or value type. Locks mutex() exclusively.
    template <template <typename> class Kind, typename T>
    std::shared_ptr<Kind<T>>
    find_or_create_attribute(std::string_view name, T default_value,
                             const AttributeProperties& properties = {}) {
        std::unique_lock<std::shared_mutex> lock{mutex()};
        if (const auto existing = find_attribute_base(name)) {
            if (auto typed = std::dynamic_pointer_cast<Kind<T>>(existing)) {
                return typed;
            }
            throw_type_clash("[AttributeManager::find_or_create_attribute]",
                             *existing, Kind<T>::KIND,
                             detail::readable_type_name(typeid(T)));
        }
        auto created = std::make_shared<Kind<T>>(
            std::string{name}, std::move(default_value), properties);
        register_attribute(created);
        return created;
    }

    // Returns the attribute `name` through its typed read view, whatever
    // its storage kind. Throws OpenQuarnMeshException (kind 0) when it is
    // absent or its value type is not T. Does not lock.
    template <typename T>
    std::shared_ptr<ReadOnlyAttribute<T>>
    find_attribute(std::string_view name) const {
        const auto existing = find_attribute_base(name);
        if (!existing) {
            throw_missing_attribute("[AttributeManager::find_attribute]", name);
        }
        if (auto typed =
                std::dynamic_pointer_cast<ReadOnlyAttribute<T>>(existing)) {
            return typed;
        }
        throw_type_clash("[AttributeManager::find_attribute]", *existing, "",
                         detail::readable_type_name(typeid(T)));
    }

    // Returns the attribute `name`, or null when absent. Does not lock.
    std::shared_ptr<AttributeBase>
    find_attribute_base(std::string_view name) const;

    // Tells whether an attribute is called `name`. Does not lock.
    bool attribute_exists(std::string_view name) const;

    // Returns the attribute names in creation order. Does not lock.
    std::vector<std::string> attribute_names() const;

    // Removes the attribute `name`; does nothing when absent. Holders of
    // the attribute keep a valid, detached object. Locks mutex()
    // exclusively.
    void delete_attribute(std::string_view name);

    // Sets the element count of every attribute; new elements take each
    // attribute's default value, elements from `nb_elements` on are
    // dropped.
    void resize(index_t nb_elements);

    // Prepares room for `capacity` elements.
    void reserve(index_t capacity);

    // Removes the elements flagged in `to_delete`; the others keep their
    // relative order and values. Returns, for every old element, its new
    // index or NO_ID. Throws OpenQuarnMeshException (kind 0) when the flag
    // count is not nb_elements().
    std::vector<index_t> delete_elements(const std::vector<bool>& to_delete);

    // Moves the value of element i to old2new[i] in every attribute.
    // Throws OpenQuarnMeshException (kind 0) unless `old2new` is a
    // permutation of 0 to nb_elements() - 1.
    void permute_elements(const std::vector<index_t>& old2new);

    // Removes every attribute and element. Locks mutex() exclusively.
    void clear();

    // Replaces the contents by a deep copy of `source`: same element
    // count, attributes in the same order with their values, defaults and
    // properties. Locks both managers.
    void copy(const AttributeManager& source);

    // Gives element `to` the values of element `from` in every attribute,
    // whatever their assignable flag. Throws OpenQuarnMeshException (kind
    // 0) when an index is out of range.
    void assign_attribute_value(index_t from, index_t to);

    // Gives `target` the weighted sum of the listed elements' values in
    // every interpolable attribute of arithmetic type (other than bool) or
    // std::array of one, computed in double and converted back, integers
    // rounded to nearest. Every other attribute gets the value of the
    // first listed element of largest weight. Throws
    // OpenQuarnMeshException (kind 0) when the lists are empty or of
    // different lengths, or an index is out of range.
    void interpolate_attribute_value(
        const AttributeLinearInterpolation& interpolation, index_t target);

    // The imports below first give this manager every attribute of
    // `source` it lacks (same kind, value type, default and properties,
    // appended in the source's order), then move values only for the
    // attributes whose source properties are transferable. All indices
    // are checked before anything is written. They throw
    // OpenQuarnMeshException (kind 0) on an index out of range, when an
    // attribute exists on both sides with different kinds or value types,
    // or when `source` is this manager. Concurrent imports from one source
    // into distinct managers are safe.

    // Gives the values of source element i to element old2new[i]; NO_ID
    // entries are skipped. `old2new` has one entry per source element.
    // Note that a std::vector picks this form, an absl::Span the
    // target-to-source form below.
    void import(const AttributeManager& source,
                const std::vector<index_t>& old2new);

    // Gives the values of each mapped source element to each of its
    // targets; when several sources reach one target, the source of the
    // pair mapped last (the last of mapping.out2in(target)) wins.
    void import(const AttributeManager& source,
                const GenericMapping<index_t, index_t>& mapping);

    // Gives element i the values of source element source_of_target[i]
    // (NO_ID keeps element i as it is), first growing this manager to
    // source_of_target.size() elements when smaller. An empty span copies
    // the attribute definitions only.
    void import(const AttributeManager& source,
                absl::Span<const index_t> source_of_target);

private:
    // Sizes `attribute` to nb_elements() and appends it; mutex() is held.
    void register_attribute(std::shared_ptr<AttributeBase> attribute);

    [[noreturn]] static void throw_type_clash(std::string_view operation,
                                              const AttributeBase& existing,
                                              std::string_view requested_kind,
                                              std::string_view requested_type);

    [[noreturn]] static void throw_missing_attribute(std::string_view operation,
                                                     std::string_view name);

    class Impl;
    std::unique_ptr<Impl> impl_;
};
} // namespace quarn
