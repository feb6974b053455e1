#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include <absl/container/flat_hash_set.h>
#include <absl/hash/hash.h>

#include <quarn/basic/detail/dense_index.h>
#include <quarn/basic/detail/dense_key.h>
#include <quarn/basic/index.h>

namespace quarn {
namespace detail {
// Core of LinkedHashMap and LinkedHashSet.
//
// Values live in fixed-size chunks of nodes chained in insertion order;
// chunks never move, so insertion keeps references valid. The hash index
// stores 4-byte node numbers only and hashes the keys where they are
// stored, so a key is held once. Erased nodes go to a free list and are
// reused by later insertions, which are linked at the tail: iteration
// always follows insertion order.
//
// Keys marked as (group, position) pairs by DenseKey are indexed instead
// by an array per group, giving the node number of each position.
//
// The node storage is heap-allocated and the index's hasher points to it,
// so moving a table moves neither; a moved-from table is empty and usable.
template <typename Key, typename Value, typename KeyOf>
class LinkedHashTable {
    using slot_t = std::uint32_t;
    static constexpr slot_t NONE = std::numeric_limits<slot_t>::max();
    static constexpr slot_t CHUNK_BITS = 10;
    static constexpr slot_t CHUNK_SIZE = slot_t{1} << CHUNK_BITS;

    struct Node {
        Value& value() {
            return *std::launder(reinterpret_cast<Value*>(buffer));
        }
        const Value& value() const {
            return *std::launder(reinterpret_cast<const Value*>(buffer));
        }

        alignas(Value) unsigned char buffer[sizeof(Value)];
        slot_t prev;
        slot_t next;
    };

    struct Storage {
        Storage() = default;
        Storage(const Storage&) = delete;
        Storage& operator=(const Storage&) = delete;
        ~Storage() { destroy_values(); }

        Node& node(slot_t slot) {
            return chunks[slot >> CHUNK_BITS][slot & (CHUNK_SIZE - 1)];
        }
        const Node& node(slot_t slot) const {
            return chunks[slot >> CHUNK_BITS][slot & (CHUNK_SIZE - 1)];
        }
        const Key& key(slot_t slot) const {
            return KeyOf{}(node(slot).value());
        }

        void destroy_values() {
            for (auto slot = head; slot != NONE;) {
                auto& current = node(slot);
                slot = current.next;
                current.value().~Value();
            }
            head = NONE;
            tail = NONE;
        }

        std::vector<std::unique_ptr<Node[]>> chunks;
        slot_t nb_slots{0};
        std::vector<slot_t> free;
        slot_t head{NONE};
        slot_t tail{NONE};
    };

    struct Slot {
        slot_t value;
    };

    struct SlotHash {
        using is_transparent = void;
        std::size_t operator()(Slot slot) const {
            return absl::Hash<Key>{}(storage->key(slot.value));
        }
        std::size_t operator()(const Key& key) const {
            return absl::Hash<Key>{}(key);
        }
        const Storage* storage;
    };

    struct SlotEq {
        using is_transparent = void;
        bool operator()(Slot a, Slot b) const { return a.value == b.value; }
        bool operator()(Slot a, const Key& b) const {
            return storage->key(a.value) == b;
        }
        bool operator()(const Key& a, Slot b) const {
            return a == storage->key(b.value);
        }
        const Storage* storage;
    };

    // Node numbers in a hash set that hashes the keys where the nodes
    // store them: a node joins the index once it holds its key.
    class HashedIndex {
    public:
        explicit HashedIndex(const Storage* storage = nullptr)
            : set_(0, SlotHash{storage}, SlotEq{storage}) {}

        std::size_t size() const { return set_.size(); }
        void reserve(std::size_t count) { set_.reserve(count); }
        slot_t find(const Key& key) const {
            const auto it = set_.find(key);
            return it == set_.end() ? NONE : it->value;
        }
        void prefetch(const Key& key) const { set_.prefetch(key); }
        void insert(const Key& /*key*/, slot_t slot) {
            set_.insert(Slot{slot});
        }
        void erase(const Key& /*key*/, slot_t slot) { set_.erase(Slot{slot}); }

    private:
        absl::flat_hash_set<Slot, SlotHash, SlotEq> set_;
    };

    using Index =
        std::conditional_t<DenseKey<Key>::value, DenseIndex<Key>, HashedIndex>;

public:
    template <bool is_const>
    class Iterator {
        using StoragePointer =
            std::conditional_t<is_const, const Storage*, Storage*>;

    public:
        using iterator_category = std::bidirectional_iterator_tag;
        using value_type = Value;
        using difference_type = std::ptrdiff_t;
        using pointer = std::conditional_t<is_const, const Value*, Value*>;
        using reference = std::conditional_t<is_const, const Value&, Value&>;

        Iterator() = default;
        Iterator(StoragePointer storage, slot_t slot)
            : storage_(storage), slot_(slot) {}
        // Mutable iterators convert to constant ones.
        template <bool other_const,
                  typename = std::enable_if_t<is_const && !other_const>>
        Iterator(const Iterator<other_const>& other)
            : storage_(other.storage_), slot_(other.slot_) {}

        reference operator*() const { return storage_->node(slot_).value(); }
        pointer operator->() const { return &storage_->node(slot_).value(); }

        Iterator& operator++() {
            slot_ = storage_->node(slot_).next;
            return *this;
        }
        Iterator operator++(int) {
            auto copy = *this;
            ++*this;
            return copy;
        }
        Iterator& operator--() {
            slot_ = slot_ == NONE ? storage_->tail : storage_->node(slot_).prev;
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

        StoragePointer storage_{nullptr};
        slot_t slot_{NONE};
    };

    using iterator = Iterator<false>;
    using const_iterator = Iterator<true>;

    iterator begin() { return {storage_.get(), head()}; }
    iterator end() { return {storage_.get(), NONE}; }
    const_iterator begin() const { return {storage_.get(), head()}; }
    const_iterator end() const { return {storage_.get(), NONE}; }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

    std::size_t size() const { return index_.size(); }
    bool empty() const { return index_.size() == 0; }

    // Prepares the index for `count` keys.
    void reserve(std::size_t count) {
        ensure_storage();
        index_.reserve(count);
    }

    // Removes every value and gives the memory back.
    void clear() {
        storage_ = std::make_unique<Storage>();
        reset_index();
    }

    iterator find(const Key& key) { return make_iterator(index_.find(key)); }
    const_iterator find(const Key& key) const {
        return make_iterator(index_.find(key));
    }
    bool contains(const Key& key) const { return index_.find(key) != NONE; }

    // Starts loading the memory a lookup or insertion of `key` will read,
    // so that a batch of operations overlaps its cache misses.
    void prefetch(const Key& key) const { index_.prefetch(key); }
    std::size_t count(const Key& key) const { return contains(key) ? 1 : 0; }

    // Returns the first and last values in insertion order; the table must
    // not be empty.
    Value& front() { return storage_->node(storage_->head).value(); }
    const Value& front() const {
        return storage_->node(storage_->head).value();
    }
    Value& back() { return storage_->node(storage_->tail).value(); }
    const Value& back() const { return storage_->node(storage_->tail).value(); }

    std::size_t erase(const Key& key) {
        const auto slot = index_.find(key);
        if (slot == NONE) {
            return 0;
        }
        index_.erase(key, slot);
        release(slot);
        return 1;
    }

    iterator erase(const_iterator position) {
        const auto slot = position.slot_;
        const auto next = storage_->node(slot).next;
        index_.erase(storage_->key(slot), slot);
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
    LinkedHashTable() : storage_(std::make_unique<Storage>()) { reset_index(); }
    LinkedHashTable(const LinkedHashTable& other) : LinkedHashTable() {
        copy_from(other);
    }
    LinkedHashTable(LinkedHashTable&& other) noexcept
        : storage_(std::move(other.storage_)), index_(std::move(other.index_)) {
        // The index's hasher still points to the storage it came with.
    }
    LinkedHashTable& operator=(const LinkedHashTable& other) {
        if (this != &other) {
            clear();
            copy_from(other);
        }
        return *this;
    }
    LinkedHashTable& operator=(LinkedHashTable&& other) noexcept {
        if (this != &other) {
            std::swap(storage_, other.storage_);
            std::swap(index_, other.index_);
        }
        return *this;
    }
    ~LinkedHashTable() = default;

    iterator make_iterator(slot_t slot) { return {storage_.get(), slot}; }
    const_iterator make_iterator(slot_t slot) const {
        return {storage_.get(), slot};
    }

    // Finds the key or appends a value built from `args`; returns the
    // position and whether the value was inserted.
    template <typename... Args>
    std::pair<iterator, bool> emplace_key(const Key& key, Args&&... args) {
        ensure_storage();
        if (const auto found = index_.find(key); found != NONE) {
            return {make_iterator(found), false};
        }
        const auto slot = acquire(std::forward<Args>(args)...);
        try {
            index_.insert(key, slot);
        } catch (...) {
            release(slot);
            throw;
        }
        return {make_iterator(slot), true};
    }

private:
    slot_t head() const { return storage_ ? storage_->head : NONE; }

    // A moved-from table has no storage: give it a fresh one before use.
    void ensure_storage() {
        if (!storage_) {
            clear();
        }
    }

    void reset_index() { index_ = Index(storage_.get()); }

    template <typename... Args>
    slot_t acquire(Args&&... args) {
        auto& storage = *storage_;
        slot_t slot;
        if (storage.free.empty()) {
            if (storage.nb_slots == NONE) {
                throw std::length_error("LinkedHashTable is full");
            }
            slot = storage.nb_slots;
            if ((slot & (CHUNK_SIZE - 1)) == 0) {
                storage.chunks.emplace_back(new Node[CHUNK_SIZE]);
            }
            ++storage.nb_slots;
        } else {
            slot = storage.free.back();
            storage.free.pop_back();
        }
        auto& node = storage.node(slot);
        try {
            new (node.buffer) Value(std::forward<Args>(args)...);
        } catch (...) {
            storage.free.push_back(slot);
            throw;
        }
        node.prev = storage.tail;
        node.next = NONE;
        if (storage.tail == NONE) {
            storage.head = slot;
        } else {
            storage.node(storage.tail).next = slot;
        }
        storage.tail = slot;
        return slot;
    }

    // Unlinks and destroys the value of `slot`, which has left the index.
    void release(slot_t slot) {
        auto& storage = *storage_;
        auto& node = storage.node(slot);
        if (node.prev == NONE) {
            storage.head = node.next;
        } else {
            storage.node(node.prev).next = node.next;
        }
        if (node.next == NONE) {
            storage.tail = node.prev;
        } else {
            storage.node(node.next).prev = node.prev;
        }
        node.value().~Value();
        storage.free.push_back(slot);
    }

    void copy_from(const LinkedHashTable& other) {
        // Copies come out compact, in the same order.
        index_.reserve(other.size());
        for (const auto& value : other) {
            const auto slot = acquire(value);
            index_.insert(storage_->key(slot), slot);
        }
    }

    std::unique_ptr<Storage> storage_;
    Index index_;
};
} // namespace detail
} // namespace quarn
