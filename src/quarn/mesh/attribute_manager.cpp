/*
 * Implements AttributeManager over an Impl that holds the attribute map, the element count and the
 * shared mutex. Element bookkeeping validates its input, forwards the same call to every
 * attribute, then records the new count, so every attribute keeps covering nb_elements() elements.
 * Value edits check every index before touching any attribute, so a failing call writes nothing.
 * Only delete_attribute, clear and copy lock here; register_attribute runs with the caller already
 * holding the lock.
 */
#include <quarn/mesh/attribute_manager.h>

#include <cstddef>

#include <quarn/basic/concat.h>
#include <quarn/basic/openquarn_exception.h>
#include <quarn/mesh/attribute_linear_interpolation.h>
#include <quarn/mesh/detail/attribute_manager_impl.h>

namespace quarn {
namespace {
// Shared range check for this file; `role` says which argument failed, such as Source, Target or
// Interpolated.
void check_element(std::string_view operation, std::string_view role,
                   index_t element, index_t nb_elements) {
    if (element >= nb_elements) {
        throw OpenQuarnMeshException(
            {}, ExceptionKind::INVALID_INPUT,
            concat(operation, " ", role, " element out of range: element ",
                   element, ", nb elements ", nb_elements));
    }
}

// One pass proves a permutation: the size must equal the count, and each target must be in range
// and seen once. n distinct values below n reach every new index. For n = 3, {2, 0, 1} passes,
// while {0, 0, 1} fails at old element 1.
void check_permutation(const std::vector<index_t>& old2new,
                       index_t nb_elements) {
    constexpr std::string_view OPERATION{
        "[AttributeManager::permute_elements]"};
    if (old2new.size() != nb_elements) {
        throw OpenQuarnMeshException(
            {}, ExceptionKind::INVALID_INPUT,
            concat(OPERATION,
                   " Table size differs from element count: table size ",
                   old2new.size(), ", nb elements ", nb_elements));
    }
    std::vector<bool> reached(nb_elements, false);
    for (std::size_t old = 0; old < old2new.size(); ++old) {
        const auto target = old2new[old];
        // The range test runs first, so reached is never indexed past its end.
        if (target >= nb_elements || reached[target]) {
            throw OpenQuarnMeshException(
                {}, ExceptionKind::INVALID_INPUT,
                concat(OPERATION, " Table is not a permutation: old element ",
                       old, ", new element ", target, ", nb elements ",
                       nb_elements));
        }
        reached[target] = true;
    }
}
} // namespace

// The unique_ptr needs the complete Impl to create and destroy it, so the constructor, destructor
// and moves are defined here, where Impl's header is included.
AttributeManager::AttributeManager() : impl_(std::make_unique<Impl>()) {}

AttributeManager::~AttributeManager() = default;

AttributeManager::AttributeManager(AttributeManager&& other) noexcept = default;

AttributeManager&
AttributeManager::operator=(AttributeManager&& other) noexcept = default;

index_t AttributeManager::nb_elements() const {
    return impl_->nb_elements;
}

std::shared_mutex& AttributeManager::mutex() const {
    return impl_->mutex;
}

std::shared_ptr<AttributeBase>
AttributeManager::find_attribute_base(std::string_view name) const {
    const auto it = impl_->attributes.find(std::string{name});
    // A null return means absent; find_attribute turns that into an exception, while
    // find_or_create_attribute creates the attribute.
    if (it == impl_->attributes.end()) {
        return nullptr;
    }
    return it->second;
}

bool AttributeManager::attribute_exists(std::string_view name) const {
    return impl_->attributes.contains(std::string{name});
}

std::vector<std::string> AttributeManager::attribute_names() const {
    std::vector<std::string> names;
    names.reserve(impl_->attributes.size());
    for (const auto& entry : impl_->attributes) {
        names.push_back(entry.first);
    }
    return names;
}

void AttributeManager::delete_attribute(std::string_view name) {
    std::unique_lock<std::shared_mutex> lock{impl_->mutex};
    impl_->attributes.erase(std::string{name});
}

// Attributes are resized before the count is stored; register_attribute later sizes new attributes
// from this stored count.
void AttributeManager::resize(index_t nb_elements) {
    for (const auto& entry : impl_->attributes) {
        entry.second->resize(nb_elements);
    }
    impl_->nb_elements = nb_elements;
}

// Only forwards the hint to each attribute; the element count stays as it is.
void AttributeManager::reserve(index_t capacity) {
    for (const auto& entry : impl_->attributes) {
        entry.second->reserve(capacity);
    }
}

std::vector<index_t>
AttributeManager::delete_elements(const std::vector<bool>& to_delete) {
    const auto nb_elements = impl_->nb_elements;
    if (to_delete.size() != nb_elements) {
        throw OpenQuarnMeshException(
            {}, ExceptionKind::INVALID_INPUT,
            concat("[AttributeManager::delete_elements] Flag count differs "
                   "from element count: nb flags ",
                   to_delete.size(), ", nb elements ", nb_elements));
    }
    // Survivors are numbered in their old order, which is what the mesh
    // does with its own elements.
    std::vector<index_t> old2new(nb_elements, NO_ID);
    // Example: flags {false, true, false} give old2new {0, NO_ID, 1} and nb_kept 2.
    index_t nb_kept = 0;
    for (index_t old = 0; old < nb_elements; ++old) {
        if (!to_delete[old]) {
            old2new[old] = nb_kept++;
        }
    }
    // When nothing is flagged the attributes are left alone, but the identity table is still
    // returned.
    if (nb_kept != nb_elements) {
        for (const auto& entry : impl_->attributes) {
            entry.second->renumber_elements(old2new, nb_kept);
        }
        impl_->nb_elements = nb_kept;
    }
    return old2new;
}

void AttributeManager::permute_elements(const std::vector<index_t>& old2new) {
    // The whole table is validated before any attribute moves, so a bad table changes nothing.
    check_permutation(old2new, impl_->nb_elements);
    for (const auto& entry : impl_->attributes) {
        // A permutation keeps the count, so the current count is passed unchanged.
        entry.second->renumber_elements(old2new, impl_->nb_elements);
    }
}

void AttributeManager::clear() {
    std::unique_lock<std::shared_mutex> lock{impl_->mutex};
    impl_->attributes.clear();
    impl_->nb_elements = 0;
}

void AttributeManager::copy(const AttributeManager& source) {
    // Copying from itself returns early, because locking both managers would take the same mutex
    // twice.
    if (&source == this) {
        return;
    }
    const detail::TargetSourceLock lock{impl_->mutex, source.impl_->mutex};
    // Clone everything before touching this manager, so that a failed
    // allocation leaves it as it was.
    detail::AttributeMap copies;
    for (const auto& entry : source.impl_->attributes) {
        // Each clone is a deep copy, so later edits to either manager do not reach the other.
        copies.emplace(entry.first, entry.second->clone());
    }
    impl_->attributes = std::move(copies);
    // The clones keep the source's sizes, so the count must come from the source too.
    impl_->nb_elements = source.impl_->nb_elements;
}

void AttributeManager::assign_attribute_value(index_t from, index_t to) {
    constexpr std::string_view OPERATION{
        "[AttributeManager::assign_attribute_value]"};
    // Both indices are checked before any attribute changes; from equal to to is accepted and
    // passed to every attribute.
    check_element(OPERATION, "Source", from, impl_->nb_elements);
    check_element(OPERATION, "Target", to, impl_->nb_elements);
    for (const auto& entry : impl_->attributes) {
        entry.second->copy_value(from, to);
    }
}

void AttributeManager::interpolate_attribute_value(
    const AttributeLinearInterpolation& interpolation, index_t target) {
    constexpr std::string_view OPERATION{
        "[AttributeManager::interpolate_attribute_value]"};
    const auto& indices = interpolation.indices;
    // Example: indices {0, 2} with lambdas {0.25, 0.75} passes; empty indices, or two indices with
    // one weight, throw before any element is read.
    if (indices.empty() || indices.size() != interpolation.lambdas.size()) {
        throw OpenQuarnMeshException(
            {}, ExceptionKind::INVALID_INPUT,
            concat(OPERATION,
                   " Expected as many weights as elements, at least one: nb "
                   "elements ",
                   indices.size(), ", nb weights ",
                   interpolation.lambdas.size()));
    }
    for (const auto element : indices) {
        // All indices are checked before the loop below, so no attribute is left half updated by a
        // bad index.
        check_element(OPERATION, "Interpolated", element, impl_->nb_elements);
    }
    check_element(OPERATION, "Target", target, impl_->nb_elements);
    for (const auto& entry : impl_->attributes) {
        // Each kind applies its own rule; ConstantAttribute ignores the call and keeps its shared
        // value.
        entry.second->interpolate_value(interpolation, target);
    }
}

void AttributeManager::register_attribute(
    std::shared_ptr<AttributeBase> attribute) {
    // A new attribute covers no element, so it is resized to the manager's count before it becomes
    // visible in the map.
    attribute->resize(impl_->nb_elements);
    // The name is copied out first because the order in which emplace's arguments are evaluated is
    // unspecified, and the attribute is moved in the same call.
    auto name = attribute->name();
    impl_->attributes.emplace(std::move(name), std::move(attribute));
}

void AttributeManager::throw_type_clash(std::string_view operation,
                                        const AttributeBase& existing,
                                        std::string_view requested_kind,
                                        std::string_view requested_type) {
    // type() returns a std::string by value; keeping it in a local keeps the string_view passed to
    // concat pointing at a live string.
    const auto existing_type = existing.type();
    throw OpenQuarnMeshException(
        {}, ExceptionKind::INVALID_INPUT,
        concat(operation,
               " Attribute exists with another kind or value type: "
               "attribute \"",
               std::string_view{existing.name()}, "\", existing ",
               existing.kind(), " ", std::string_view{existing_type},
               ", requested ", requested_kind,
               requested_kind.empty() ? "" : " ", requested_type));
}

void AttributeManager::throw_missing_attribute(std::string_view operation,
                                               std::string_view name) {
    // [[noreturn]] lets find_attribute end after this call without a return statement.
    throw OpenQuarnMeshException(
        {}, ExceptionKind::INVALID_INPUT,
        concat(operation, " Attribute not found: attribute \"", name, "\""));
}
} // namespace quarn
