/*
 * Imports attribute values from another AttributeManager into this one, element by element,
 * through one of three correspondence forms: an old-to-new table indexed by source element, a
 * GenericMapping read from its target side, or a list indexed by target element that names each
 * target's source. Each form is first flattened into a vector of detail::AttributeTransfer {from,
 * to} pairs, and every index is range-checked before any attribute is touched. import_from then
 * rejects kind or type clashes, grows the target if asked, creates missing attributes from the
 * source's definitions and copies values for transferable attributes only. Each public import
 * first refuses a source that is the target itself, then holds TargetSourceLock on both managers'
 * mutexes for the rest of the call.
 */
#include <quarn/mesh/attribute_manager.h>

#include <algorithm>
#include <cstddef>
#include <typeinfo>

#include <quarn/basic/concat.h>
#include <quarn/basic/generic_mapping.h>
#include <quarn/basic/openquarn_exception.h>
#include <quarn/mesh/detail/attribute_manager_impl.h>

namespace quarn {
namespace {
// Prefix of every error message thrown here; the tests compare whole messages, so changing it
// changes every expected string.
constexpr std::string_view OPERATION{"[AttributeManager::import]"};

// Throws INVALID_INPUT unless the source index is below the source's element count. role names the
// input form ("mapped" or "listed"), so listing element 3 for target 1 with 3 source elements
// reads "listed element 3, target element 1, nb source elements 3".
void check_source(std::string_view role, index_t element, index_t target,
                  index_t nb_source_elements) {
    if (element >= nb_source_elements) {
        throw OpenQuarnMeshException(
            {}, ExceptionKind::INVALID_INPUT,
            concat(OPERATION, " Source element out of range: ", role,
                   " element ", element, ", target element ", target,
                   ", nb source elements ", nb_source_elements));
    }
}

// Checks against the target's current count. The source-list form never calls this because that
// form may grow the target to fit the list.
void check_target(index_t source, index_t target, index_t nb_target_elements) {
    if (target >= nb_target_elements) {
        throw OpenQuarnMeshException(
            {}, ExceptionKind::INVALID_INPUT,
            concat(OPERATION, " Target element out of range: source element ",
                   source, ", target element ", target, ", nb target elements ",
                   nb_target_elements));
    }
}

// old2new is indexed by source element and holds its target or NO_ID. Its size must equal the
// source count exactly, so a short table throws before any entry is read. Example: {1, NO_ID, 0}
// with 3 sources and 2 targets yields {0→1} and {2→0}.
std::vector<detail::AttributeTransfer>
transfers_from_old2new(const std::vector<index_t>& old2new,
                       index_t nb_source_elements, index_t nb_target_elements) {
    if (old2new.size() != nb_source_elements) {
        throw OpenQuarnMeshException(
            {}, ExceptionKind::INVALID_INPUT,
            concat(OPERATION,
                   " Old-to-new table size differs from source element "
                   "count: table size ",
                   old2new.size(), ", nb source elements ",
                   nb_source_elements));
    }
    std::vector<detail::AttributeTransfer> transfers;
    // Upper bound on the result; NO_ID entries leave part of it unused.
    transfers.reserve(old2new.size());
    for (index_t from = 0; from < nb_source_elements; ++from) {
        const auto to = old2new[from];
        // A source with no target is skipped before check_target, so NO_ID never reaches the range
        // check.
        if (to == NO_ID) {
            continue;
        }
        check_target(from, to, nb_target_elements);
        transfers.push_back({from, to});
    }
    return transfers;
}

// Builds exactly one transfer per target from the mapping's out-to-in side. Every input is
// range-checked, including those that are dropped, so any bad pair throws. With map(2, 1) followed
// by map(0, 1), target 1 receives source 0.
std::vector<detail::AttributeTransfer>
transfers_from_mapping(const GenericMapping<index_t, index_t>& mapping,
                       index_t nb_source_elements, index_t nb_target_elements) {
    // A target's inputs are listed in the order their pairs were mapped,
    // so the last one is the source that wins; the others would only be
    // overwritten.
    std::vector<detail::AttributeTransfer> transfers;
    transfers.reserve(mapping.size_out());
    for (const auto& entry : mapping.out2in_map()) {
        const auto to = entry.first;
        for (const auto from : entry.second) {
            check_source("mapped", from, to, nb_source_elements);
            check_target(from, to, nb_target_elements);
        }
        transfers.push_back({entry.second.back(), to});
    }
    return transfers;
}

// The list is indexed by target and holds that target's source or NO_ID. Only sources are checked:
// a list longer than the target is allowed because the caller grows the target to the list's
// length. Example: {2, NO_ID, 0} yields {2→0} and {0→2}.
std::vector<detail::AttributeTransfer>
transfers_from_sources(absl::Span<const index_t> source_of_target,
                       index_t nb_source_elements) {
    std::vector<detail::AttributeTransfer> transfers;
    transfers.reserve(source_of_target.size());
    for (std::size_t to = 0; to < source_of_target.size(); ++to) {
        const auto from = source_of_target[to];
        if (from == NO_ID) {
            continue;
        }
        check_source("listed", from, static_cast<index_t>(to),
                     nb_source_elements);
        transfers.push_back({from, static_cast<index_t>(to)});
    }
    return transfers;
}

// Compares addresses and runs before any lock is taken, since source and target would otherwise
// share one mutex and one attribute table.
void check_distinct(const AttributeManager& source,
                    const AttributeManager& target) {
    if (&source == &target) {
        throw OpenQuarnMeshException(
            {}, ExceptionKind::INVALID_INPUT,
            concat(OPERATION,
                   " Source and target are the same manager: nb "
                   "elements ",
                   target.nb_elements()));
    }
}
} // namespace

// Makes three passes. The first pass only checks that every name present on both sides has the
// same dynamic attribute type, so a clash throws before any resize or creation. The second pass
// grows every existing attribute when new_nb_elements is larger; it never shrinks. The third pass
// reuses or clones each source attribute and imports values through the transfers. New attributes
// are appended after the target's own attributes, in source order: a target holding "height" and
// "local" ends up as height, local, name, secret, unit.
void AttributeManager::Impl::import_from(
    const Impl& source, absl::Span<const detail::AttributeTransfer> transfers,
    index_t new_nb_elements) {
    for (const auto& entry : source.attributes) {
        const auto it = attributes.find(entry.first);
        if (it == attributes.end()) {
            continue;
        }
        const AttributeBase& existing = *it->second;
        const AttributeBase& incoming = *entry.second;
        // typeid compares the full dynamic types, so both the kind (variable, sparse, constant)
        // and the value type must match.
        if (typeid(existing) != typeid(incoming)) {
            throw_type_clash(OPERATION, existing, incoming.kind(),
                             incoming.type());
        }
    }
    // Must come before the third pass so that clones are created at the grown count and attributes
    // found only on the target stay as long as the others.
    if (new_nb_elements > nb_elements) {
        for (const auto& entry : attributes) {
            entry.second->resize(new_nb_elements);
        }
        nb_elements = new_nb_elements;
    }
    for (const auto& entry : source.attributes) {
        const auto& incoming = *entry.second;
        auto it = attributes.find(entry.first);
        if (it == attributes.end()) {
            it = attributes
                     .emplace(entry.first,
                              incoming.clone_definition(nb_elements))
                     .first;
        }
        // A non-transferable attribute still gets the source's definition, but its elements keep
        // the default value.
        if (incoming.properties().transferable) {
            it->second->import_values(incoming, transfers);
        }
    }
}

// With an old-to-new table the target's size never changes; every target index must already exist.
void AttributeManager::import(const AttributeManager& source,
                              const std::vector<index_t>& old2new) {
    check_distinct(source, *this);
    // The transfers are built under the lock, so the element counts they were checked against are
    // the counts used by import_from.
    const detail::TargetSourceLock lock{impl_->mutex, source.impl_->mutex};
    const auto transfers = transfers_from_old2new(
        old2new, source.impl_->nb_elements, impl_->nb_elements);
    impl_->import_from(*source.impl_, transfers, impl_->nb_elements);
}

void AttributeManager::import(const AttributeManager& source,
                              const GenericMapping<index_t, index_t>& mapping) {
    check_distinct(source, *this);
    const detail::TargetSourceLock lock{impl_->mutex, source.impl_->mutex};
    const auto transfers = transfers_from_mapping(
        mapping, source.impl_->nb_elements, impl_->nb_elements);
    impl_->import_from(*source.impl_, transfers, impl_->nb_elements);
}

void AttributeManager::import(const AttributeManager& source,
                              absl::Span<const index_t> source_of_target) {
    check_distinct(source, *this);
    const detail::TargetSourceLock lock{impl_->mutex, source.impl_->mutex};
    const auto transfers =
        transfers_from_sources(source_of_target, source.impl_->nb_elements);
    const auto nb_targets = static_cast<index_t>(source_of_target.size());
    // std::max lets the list grow the target but never shrink it. A 2-element target given a
    // 3-entry list becomes 3 elements long; a later 1-entry list leaves it at 3.
    impl_->import_from(*source.impl_, transfers,
                       std::max(impl_->nb_elements, nb_targets));
}
} // namespace quarn
