#pragma once

#include <initializer_list>
#include <utility>

#include <quarn/basic/detail/linked_hash_table.h>

namespace quarn {
namespace detail {
template <typename Key>
struct Identity {
    const Key& operator()(const Key& key) const { return key; }
};
} // namespace detail

// Hash set that iterates in insertion order, with O(1) average lookup,
// insertion and erasure (see LinkedHashMap for the guarantees).
template <typename Key>
class LinkedHashSet
    : public detail::LinkedHashTable<Key, Key, detail::Identity<Key>> {
    using Base = detail::LinkedHashTable<Key, Key, detail::Identity<Key>>;

public:
    using key_type = Key;
    using value_type = Key;
    using typename Base::const_iterator;
    using iterator = const_iterator;

    LinkedHashSet() = default;
    LinkedHashSet(std::initializer_list<Key> keys) {
        for (const auto& key : keys) {
            insert(key);
        }
    }

    // Values of a set are never changed in place.
    const_iterator begin() const { return Base::begin(); }
    const_iterator end() const { return Base::end(); }
    const_iterator find(const Key& key) const { return Base::find(key); }

    // Appends the key unless present.
    std::pair<const_iterator, bool> insert(const Key& key) {
        const auto result = this->emplace_key(key, key);
        return {result.first, result.second};
    }
};
} // namespace quarn
