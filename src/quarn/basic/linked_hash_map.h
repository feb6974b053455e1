#pragma once

#include <initializer_list>
#include <stdexcept>
#include <tuple>
#include <utility>

#include <quarn/basic/detail/linked_hash_table.h>

namespace quarn {
namespace detail {
template <typename Pair>
struct FirstOf {
    const typename Pair::first_type& operator()(const Pair& pair) const {
        return pair.first;
    }
};
} // namespace detail

// Hash map that iterates in insertion order. Lookup, insertion and erasure
// are O(1) on average; erasure never shifts other entries. A key erased and
// inserted again goes to the end. Insertion keeps references to the other
// values valid; erasure invalidates only the erased entry. Erased slots are
// reused, so memory follows the largest size reached until clear().
template <typename Key, typename T>
class LinkedHashMap
    : public detail::LinkedHashTable<Key, std::pair<const Key, T>,
                                     detail::FirstOf<std::pair<const Key, T>>> {
    using Base =
        detail::LinkedHashTable<Key, std::pair<const Key, T>,
                                detail::FirstOf<std::pair<const Key, T>>>;

public:
    using key_type = Key;
    using mapped_type = T;
    using value_type = std::pair<const Key, T>;
    using typename Base::const_iterator;
    using typename Base::iterator;

    LinkedHashMap() = default;
    LinkedHashMap(std::initializer_list<value_type> values) {
        for (const auto& value : values) {
            insert(value);
        }
    }

    // Returns the value of `key`. Throws std::out_of_range with what()
    // "absl::linked_hash_map::at" when the key is absent.
    T& at(const Key& key) {
        const auto it = this->find(key);
        if (it == this->end()) {
            throw std::out_of_range("absl::linked_hash_map::at");
        }
        return it->second;
    }
    const T& at(const Key& key) const {
        const auto it = this->find(key);
        if (it == this->end()) {
            throw std::out_of_range("absl::linked_hash_map::at");
        }
        return it->second;
    }

    // Returns the value of `key`, appending a default value if absent.
    T& operator[](const Key& key) { return try_emplace(key).first->second; }

    // Appends the pair unless its key is present; an existing value is
    // left as it is.
    std::pair<iterator, bool> insert(const value_type& value) {
        return this->emplace_key(value.first, value);
    }
    std::pair<iterator, bool> insert(value_type&& value) {
        const Key key = value.first;
        return this->emplace_key(key, std::move(value));
    }

    // Appends (key, value) unless the key is present.
    template <typename V>
    std::pair<iterator, bool> emplace(const Key& key, V&& value) {
        return this->emplace_key(key, key, std::forward<V>(value));
    }

    // Appends a value built from `args` unless the key is present; nothing
    // is built when it is.
    template <typename... Args>
    std::pair<iterator, bool> try_emplace(const Key& key, Args&&... args) {
        return this->emplace_key(
            key, std::piecewise_construct, std::forward_as_tuple(key),
            std::forward_as_tuple(std::forward<Args>(args)...));
    }

    // Sets the value of `key`, appending the key if absent.
    template <typename V>
    std::pair<iterator, bool> insert_or_assign(const Key& key, V&& value) {
        auto result = try_emplace(key, std::forward<V>(value));
        if (!result.second) {
            result.first->second = std::forward<V>(value);
        }
        return result;
    }
};
} // namespace quarn
