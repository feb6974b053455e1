#pragma once

#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>

#include <absl/types/span.h>

#include <quarn/basic/index.h>
#include <quarn/basic/linked_hash_map.h>
#include <quarn/mesh/attribute_base.h>
#include <quarn/mesh/attribute_manager.h>
#include <quarn/mesh/detail/attribute_transfer.h>

namespace quarn {
namespace detail {
// Attributes by name, in creation order.
using AttributeMap = LinkedHashMap<std::string, std::shared_ptr<AttributeBase>>;

// Holds the mutex of a manager being written exclusively and that of the
// manager it reads from in shared mode, taken together so that two
// threads copying in opposite directions cannot deadlock.
class TargetSourceLock {
public:
    // Locks both mutexes.
    TargetSourceLock(std::shared_mutex& target, std::shared_mutex& source)
        : target_(target, std::defer_lock), source_(source, std::defer_lock) {
        std::lock(target_, source_);
    }

private:
    std::unique_lock<std::shared_mutex> target_;
    std::shared_lock<std::shared_mutex> source_;
};
} // namespace detail

// State of an AttributeManager, shared by the files implementing it.
class AttributeManager::Impl {
public:
    // Adds the attributes of `source` missing here, grows this manager to
    // `nb_elements` when smaller, then applies `transfers` to every
    // attribute whose source is transferable. Both mutexes are held and the
    // transfers checked. Throws before any change when an attribute exists
    // on both sides with different kinds or value types.
    void import_from(const Impl& source,
                     absl::Span<const detail::AttributeTransfer> transfers,
                     index_t nb_elements);

    index_t nb_elements{0};
    detail::AttributeMap attributes;
    std::shared_mutex mutex;
};
} // namespace quarn
