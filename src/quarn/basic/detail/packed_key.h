#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include <quarn/basic/detail/dense_key.h>
#include <quarn/basic/index.h>

namespace quarn {
namespace detail {
// A (group, position) key in one word, the group being the number a table
// of groups gave it (see MappingCodec). Groups stay below 2^31, so a key's
// word never has its top bit set: PackedKeyList uses that bit as a tag.
struct PackedKey {
    static constexpr index_t MAX_GROUPS = index_t{1} << 31;

    PackedKey() = default;
    PackedKey(index_t group, index_t position)
        : word(std::uint64_t{group} << 32 | position) {}

    index_t group() const { return static_cast<index_t>(word >> 32); }
    index_t position() const { return static_cast<index_t>(word); }

    friend bool operator==(PackedKey a, PackedKey b) {
        return a.word == b.word;
    }
    friend bool operator!=(PackedKey a, PackedKey b) {
        return a.word != b.word;
    }

    template <typename H>
    friend H AbslHashValue(H h, PackedKey key) {
        return H::combine(std::move(h), key.word);
    }

    std::uint64_t word{0};
};

template <>
struct DenseKey<PackedKey> : std::true_type {
    static index_t group(PackedKey key) { return key.group(); }
    static index_t position(PackedKey key) { return key.position(); }
};

// List of packed keys in one word: the key itself while the list holds
// one, else a tagged pointer to a heap block (a null one when empty). The
// mapping tables keep one list per entry, and nearly every entry holds a
// single key: an entry then takes 8 bytes for its list instead of a
// value, a count and the room for a pointer.
//
// Iterators and references are invalidated by any change of size.
class PackedKeyList {
public:
    using value_type = PackedKey;
    using size_type = std::size_t;
    using const_iterator = const PackedKey*;
    using iterator = const PackedKey*;

    PackedKeyList() = default;
    PackedKeyList(const PackedKeyList& other) {
        for (const auto key : other) {
            push_back(key);
        }
    }
    PackedKeyList(PackedKeyList&& other) noexcept : value_(other.value_) {
        other.value_.word = TAG;
    }
    PackedKeyList& operator=(const PackedKeyList& other) {
        if (this != &other) {
            PackedKeyList copy{other};
            *this = std::move(copy);
        }
        return *this;
    }
    PackedKeyList& operator=(PackedKeyList&& other) noexcept {
        if (this != &other) {
            release();
            value_ = other.value_;
            other.value_.word = TAG;
        }
        return *this;
    }
    ~PackedKeyList() { release(); }

    size_type size() const {
        if (!on_heap()) {
            return 1;
        }
        const auto* block = heap();
        return block == nullptr ? 0 : block->size;
    }
    bool empty() const { return value_.word == TAG; }

    const_iterator begin() const {
        if (!on_heap()) {
            return &value_;
        }
        const auto* block = heap();
        return block == nullptr ? nullptr : block->values();
    }
    const_iterator end() const { return begin() + size(); }

    const PackedKey& front() const { return *begin(); }

    // Appends `key`, whose word must not have its top bit set.
    void push_back(PackedKey key) {
        if (empty()) {
            value_ = key;
            return;
        }
        if (!on_heap()) {
            auto* block = Block::allocate(INITIAL_CAPACITY);
            block->values()[0] = value_;
            block->values()[1] = key;
            block->size = 2;
            set_heap(block);
            return;
        }
        auto* block = heap();
        if (block->size == block->capacity) {
            auto* grown = Block::allocate(2 * block->capacity);
            std::copy(block->values(), block->values() + block->size,
                      grown->values());
            grown->size = block->size;
            Block::free(block);
            block = grown;
            set_heap(block);
        }
        block->values()[block->size++] = key;
    }

    // Removes the entry at `position`, keeping the order of the others.
    void erase(const_iterator position) {
        if (!on_heap()) {
            value_.word = TAG;
            return;
        }
        auto* block = heap();
        auto* values = block->values();
        const auto index = static_cast<std::size_t>(position - values);
        std::copy(values + index + 1, values + block->size, values + index);
        if (--block->size == 1) {
            value_ = values[0];
            Block::free(block);
        }
    }

private:
    static constexpr std::uint64_t TAG = std::uint64_t{1} << 63;
    static constexpr std::uint32_t INITIAL_CAPACITY = 4;

    struct Block {
        std::uint32_t size;
        std::uint32_t capacity;

        PackedKey* values() { return reinterpret_cast<PackedKey*>(this + 1); }
        const PackedKey* values() const {
            return reinterpret_cast<const PackedKey*>(this + 1);
        }

        static Block* allocate(std::uint32_t capacity) {
            auto* block = static_cast<Block*>(
                ::operator new(sizeof(Block) + capacity * sizeof(PackedKey)));
            block->size = 0;
            block->capacity = capacity;
            return block;
        }
        static void free(Block* block) { ::operator delete(block); }
    };
    static_assert(sizeof(Block) % alignof(PackedKey) == 0,
                  "the keys follow the block header");

    bool on_heap() const { return (value_.word & TAG) != 0; }

    Block* heap() const {
        return reinterpret_cast<Block*>(
            static_cast<std::uintptr_t>(value_.word & ~TAG));
    }

    // User-space addresses leave the top bit clear.
    void set_heap(Block* block) {
        value_.word = TAG | reinterpret_cast<std::uintptr_t>(block);
    }

    void release() {
        if (on_heap()) {
            Block::free(heap());
        }
        value_.word = TAG;
    }

    static PackedKey empty_word() {
        PackedKey key;
        key.word = TAG;
        return key;
    }

    PackedKey value_{empty_word()};
};
} // namespace detail
} // namespace quarn
