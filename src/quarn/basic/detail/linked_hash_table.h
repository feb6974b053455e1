#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <iterator>
#include <limits>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include <absl/container/flat_hash_map.h>

namespace quarn {
namespace detail {
// Core of LinkedHashMap and LinkedHashSet: values live in a deque of nodes
// chained in insertion order, a flat hash map finds the node of a key.
// Erased nodes go to a free list and are reused by later insertions, which
// are linked at the tail, so iteration always follows insertion order.
// Insertion never moves existing values (the deque keeps references valid
// on growth); erasure invalidates only the erased value.
template <typename Key, typename Value, typename KeyOf>
class LinkedHashTable {
    using slot_t = std::uint32_t;
    static constexpr slot_t NONE = std::numeric_limits<slot_t>::max();

    struct Node {
        std::optional<Value> value;
        slot_t prev{NONE};
        slot_t next{NONE};
    };

public:
    template <bool is_const>
    class Iterator {
        using Table = std::conditional_t<is_const, const LinkedHashTable,
                                         LinkedHashTable>;

    public:
        using iterator_category = std::bidirectional_iterator_tag;
        using value_type = Value;
        using difference_type = std::ptrdiff_t;
        using pointer = std::conditional_t<is_const, const Value*, Value*>;
        using reference = std::conditional_t<is_const, const Value&, Value&>;

        Iterator() = default;
        Iterator(Table* table, slot_t slot) : table_(table), slot_(slot) {}
        // Mutable iterators convert to constant ones.
        template <bool other_const,
                  typename = std::enable_if_t<is_const && !other_const>>
        Iterator(const Iterator<other_const>& other)
            : table_(other.table_), slot_(other.slot_) {}

        reference operator*() const { return *table_->nodes_[slot_].value; }
        pointer operator->() const { return &*table_->nodes_[slot_].value; }

        Iterator& operator++() {
            slot_ = table_->nodes_[slot_].next;
            return *this;
        }
        Iterator operator++(int) {
            auto copy = *this;
            ++*this;
            return copy;
        }
        Iterator& operator--() {
            slot_ = slot_ == NONE ? table_->tail_ : table_->nodes_[slot_].prev;
            return *this;
        }
        Iterator operator--(int) {
            auto copy = *this;
            --*this;
            return copy;
        }

        friend bool operator==(const Iterator& a, const Iterator& b) {
            return a.slot_ == b.slot_;
        }
        friend bool operator!=(const Iterator& a, const Iterator& b) {
            return a.slot_ != b.slot_;
        }

    private:
        friend class LinkedHashTable;
        template <bool>
        friend class Iterator;

        Table* table_{nullptr};
        slot_t slot_{NONE};
    };

    using iterator = Iterator<false>;
    using const_iterator = Iterator<true>;

    iterator begin() { return {this, head_}; }
    iterator end() { return {this, NONE}; }
    const_iterator begin() const { return {this, head_}; }
    const_iterator end() const { return {this, NONE}; }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

    std::size_t size() const { return index_.size(); }
    bool empty() const { return index_.empty(); }

    void reserve(std::size_t count) { index_.reserve(count); }

    void clear() {
        index_.clear();
        nodes_.clear();
        free_.clear();
        head_ = NONE;
        tail_ = NONE;
    }

    iterator find(const Key& key) {
        const auto it = index_.find(key);
        return it == index_.end() ? end() : make_iterator(it->second);
    }
    const_iterator find(const Key& key) const {
        const auto it = index_.find(key);
        return it == index_.end() ? end() : make_iterator(it->second);
    }
    bool contains(const Key& key) const { return index_.contains(key); }
    std::size_t count(const Key& key) const { return index_.count(key); }

    // Returns the first and last values in insertion order; the table must
    // not be empty.
    Value& front() { return *nodes_[head_].value; }
    const Value& front() const { return *nodes_[head_].value; }
    Value& back() { return *nodes_[tail_].value; }
    const Value& back() const { return *nodes_[tail_].value; }

    std::size_t erase(const Key& key) {
        const auto it = index_.find(key);
        if (it == index_.end()) {
            return 0;
        }
        const auto slot = it->second;
        index_.erase(it);
        release(slot);
        return 1;
    }

    iterator erase(const_iterator position) {
        const auto slot = position.slot_;
        const auto next = nodes_[slot].next;
        index_.erase(KeyOf{}(*nodes_[slot].value));
        release(slot);
        return make_iterator(next);
    }

    friend bool operator==(const LinkedHashTable& a, const LinkedHashTable& b) {
        if (a.size() != b.size()) {
            return false;
        }
        auto it = b.begin();
        for (const auto& value : a) {
            if (!(value == *it)) {
                return false;
            }
            ++it;
        }
        return true;
    }
    friend bool operator!=(const LinkedHashTable& a, const LinkedHashTable& b) {
        return !(a == b);
    }

protected:
    LinkedHashTable() = default;
    LinkedHashTable(const LinkedHashTable& other) { copy_from(other); }
    LinkedHashTable(LinkedHashTable&& other) noexcept { steal(other); }
    LinkedHashTable& operator=(const LinkedHashTable& other) {
        if (this != &other) {
            clear();
            copy_from(other);
        }
        return *this;
    }
    LinkedHashTable& operator=(LinkedHashTable&& other) noexcept {
        if (this != &other) {
            clear();
            steal(other);
        }
        return *this;
    }
    ~LinkedHashTable() = default;

    iterator make_iterator(slot_t slot) { return {this, slot}; }
    const_iterator make_iterator(slot_t slot) const { return {this, slot}; }

    // Finds the key or appends a value built from `args`; returns the
    // position and whether the value was inserted.
    template <typename... Args>
    std::pair<iterator, bool> emplace_key(const Key& key, Args&&... args) {
        const auto [it, inserted] = index_.try_emplace(key, NONE);
        if (!inserted) {
            return {make_iterator(it->second), false};
        }
        slot_t slot;
        try {
            slot = acquire(std::forward<Args>(args)...);
        } catch (...) {
            index_.erase(key);
            throw;
        }
        it->second = slot;
        return {make_iterator(slot), true};
    }

private:
    template <typename... Args>
    slot_t acquire(Args&&... args) {
        slot_t slot;
        if (free_.empty()) {
            if (nodes_.size() >= NONE) {
                throw std::length_error("LinkedHashTable is full");
            }
            slot = static_cast<slot_t>(nodes_.size());
            nodes_.emplace_back();
        } else {
            slot = free_.back();
            free_.pop_back();
        }
        auto& node = nodes_[slot];
        try {
            node.value.emplace(std::forward<Args>(args)...);
        } catch (...) {
            free_.push_back(slot);
            throw;
        }
        node.prev = tail_;
        node.next = NONE;
        if (tail_ == NONE) {
            head_ = slot;
        } else {
            nodes_[tail_].next = slot;
        }
        tail_ = slot;
        return slot;
    }

    void release(slot_t slot) {
        auto& node = nodes_[slot];
        if (node.prev == NONE) {
            head_ = node.next;
        } else {
            nodes_[node.prev].next = node.next;
        }
        if (node.next == NONE) {
            tail_ = node.prev;
        } else {
            nodes_[node.next].prev = node.prev;
        }
        node.value.reset();
        node.prev = NONE;
        node.next = NONE;
        if (index_.empty()) {
            // Nothing left to keep stable: give the memory back.
            nodes_.clear();
            free_.clear();
            head_ = NONE;
            tail_ = NONE;
        } else {
            free_.push_back(slot);
        }
    }

    void copy_from(const LinkedHashTable& other) {
        // Copies come out compact, in the same order.
        index_.reserve(other.size());
        for (const auto& value : other) {
            const auto slot = acquire(value);
            index_.emplace(KeyOf{}(value), slot);
        }
    }

    void steal(LinkedHashTable& other) {
        index_ = std::move(other.index_);
        nodes_ = std::move(other.nodes_);
        free_ = std::move(other.free_);
        head_ = std::exchange(other.head_, NONE);
        tail_ = std::exchange(other.tail_, NONE);
        other.clear();
    }

    absl::flat_hash_map<Key, slot_t> index_;
    std::deque<Node> nodes_;
    std::vector<slot_t> free_;
    slot_t head_{NONE};
    slot_t tail_{NONE};
};
} // namespace detail
} // namespace quarn
