#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>
#include <vector>

#include <absl/container/flat_hash_map.h>

#include <quarn/basic/detail/dense_key.h>
#include <quarn/basic/index.h>

namespace quarn {
namespace detail {
// Index of the insertion-ordered tables for keys that DenseKey marks as
// (group, position) pairs: the slot number of each key, found by position
// in an array per group instead of by hashing whole keys.
//
// For each group, the slot of every position (NONE when absent) is kept
// in an array, kept within a constant factor of the group's key count: a
// position far beyond the others (NO_ID, a stray index) goes to a small
// hash map instead, and moves into the array once the array grows past
// it. A group's table goes when its last key does.
template <typename Key>
class DenseIndex {
    using Traits = DenseKey<Key>;
    using Group =
        std::decay_t<decltype(Traits::group(std::declval<const Key&>()))>;

public:
    using slot_t = std::uint32_t;
    static constexpr slot_t NONE = std::numeric_limits<slot_t>::max();

    // The tables hand their storage to a hashed index; this one needs none.
    explicit DenseIndex(const void* /*storage*/ = nullptr) {}
    DenseIndex(DenseIndex&& other) noexcept
        : tables_(std::move(other.tables_)),
          size_(std::exchange(other.size_, 0)) {
        other.tables_.clear();
        other.forget_last();
    }
    DenseIndex& operator=(DenseIndex&& other) noexcept {
        tables_ = std::move(other.tables_);
        size_ = std::exchange(other.size_, 0);
        other.tables_.clear();
        other.forget_last();
        forget_last();
        return *this;
    }

    std::size_t size() const { return size_; }
    void reserve(std::size_t /*count*/) {}
    slot_t find(const Key& key) const {
        const auto it = tables_.find(Traits::group(key));
        return it == tables_.end() ? NONE : find_in(it->second, key);
    }
    // Edits come here: they run in long stretches on one group, whose
    // table is remembered instead of hashed again. Const lookups leave
    // the memory alone, so that they may run concurrently.
    slot_t find(const Key& key) {
        const auto* table = last_table(Traits::group(key));
        return table == nullptr ? NONE : find_in(*table, key);
    }
    void prefetch(const Key& key) const {
        const auto it = tables_.find(Traits::group(key));
        if (it != tables_.end()) {
            const auto position = Traits::position(key);
            const auto& slots = it->second.slots;
            if (position < slots.size()) {
                __builtin_prefetch(slots.data() + position);
            }
        }
    }
    // Adds `key`, which must be absent, at `slot`.
    void insert(const Key& key, slot_t slot) {
        auto& table = last_table_for_insert(Traits::group(key));
        const std::size_t position = Traits::position(key);
        ++table.count;
        ++size_;
        if (position >= table.slots.size()) {
            // Sixteen slots per key at most: a renumbering, which
            // brings positions in random order, sends few of them
            // through the hash map first.
            const auto limit = 16 * table.count + MIN_ARRAY;
            if (position >= limit) {
                table.far.emplace(position, slot);
                return;
            }
            // Geometric growth: keys often come in position order.
            grow(table, std::min(limit, std::max(position + 1,
                                                 2 * table.slots.size())));
        }
        table.slots[position] = slot;
    }
    // Moves `key`, which must be present, to `slot`.
    void move(const Key& key, slot_t slot) {
        auto& table = *last_table(Traits::group(key));
        const auto position = Traits::position(key);
        if (position < table.slots.size()) {
            table.slots[position] = slot;
        } else {
            table.far[position] = slot;
        }
    }
    void erase(const Key& key, slot_t /*slot*/) {
        const auto& group = Traits::group(key);
        auto& table = *last_table(group);
        const auto position = Traits::position(key);
        if (position < table.slots.size()) {
            table.slots[position] = NONE;
        } else {
            table.far.erase(position);
        }
        if (--table.count == 0) {
            tables_.erase(group);
            forget_last();
        }
        --size_;
    }

private:
    struct Table {
        std::vector<slot_t> slots;
        // Positions at or beyond slots.size() only.
        absl::flat_hash_map<index_t, slot_t> far;
        std::size_t count{0};
    };
    static constexpr std::size_t MIN_ARRAY = 1024;

    static slot_t find_in(const Table& table, const Key& key) {
        const auto position = Traits::position(key);
        if (position < table.slots.size()) {
            return table.slots[position];
        }
        const auto far = table.far.find(position);
        return far == table.far.end() ? NONE : far->second;
    }

    // The table of `group`, nullptr when it has none.
    Table* last_table(const Group& group) {
        if (last_ == nullptr || !(last_->first == group)) {
            const auto it = tables_.find(group);
            if (it == tables_.end()) {
                return nullptr;
            }
            last_ = &*it;
        }
        return &last_->second;
    }

    // The table of `group`, made when missing. A new table may move
    // the others: only its own address is kept.
    Table& last_table_for_insert(const Group& group) {
        if (last_ == nullptr || !(last_->first == group)) {
            last_ = &*tables_.try_emplace(group).first;
        }
        return last_->second;
    }

    void forget_last() { last_ = nullptr; }

    static void grow(Table& table, std::size_t size) {
        table.slots.resize(size, NONE);
        for (auto it = table.far.begin(); it != table.far.end();) {
            if (it->first < size) {
                table.slots[it->first] = it->second;
                table.far.erase(it++);
            } else {
                ++it;
            }
        }
    }

    absl::flat_hash_map<Group, Table> tables_;
    std::size_t size_{0};
    // The group and table last edited or looked up for an edit.
    typename absl::flat_hash_map<Group, Table>::value_type* last_{nullptr};
};
} // namespace detail
} // namespace quarn
