#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include <quarn/basic/detail/dense_index.h>
#include <quarn/basic/detail/packed_key.h>
#include <quarn/basic/index.h>

namespace quarn {
namespace detail {
// One side of a mapping whose keys are packed (see MappingCodec): each key
// to its List, in insertion order, with the operations of LinkedHashMap
// that GenericMapping uses.
//
// A mapping of a large mesh holds one entry per element on each side, so
// entries are kept lean: 12 bytes in slots appended in insertion order (the
// key's position, 4 bytes, and its list) and 4 in the index by position.
// The group of a slot is that of the stretch of slots it falls in, since
// keys of one group come in long stretches; no links are kept. An erased
// slot is marked and skipped; when erased slots outnumber live ones, an
// insertion first packs the live ones to the front, in order.
//
// Insertion may move values: references and iterators are valid until the
// next insertion or erasure (an erasure invalidates only the erased
// entry's).
template <typename List>
class PackedKeyTable {
    using Index = DenseIndex<PackedKey>;
    using slot_t = typename Index::slot_t;
    static constexpr slot_t NONE = Index::NONE;
    static constexpr slot_t CHUNK_BITS = 10;
    static constexpr slot_t CHUNK_SIZE = slot_t{1} << CHUNK_BITS;
    static constexpr slot_t WORD_BITS = 64;

    struct Chunk {
        index_t positions[CHUNK_SIZE];
        List lists[CHUNK_SIZE];
        // Bit s % 64 of word s / 64: slot s is erased.
        std::uint64_t erased[CHUNK_SIZE / WORD_BITS];
    };

    // The slots from `first` to the next stretch's first hold keys of
    // `group`.
    struct Stretch {
        slot_t first;
        index_t group;
    };

public:
    template <bool is_const>
    class Iterator {
        using TablePointer = std::conditional_t<is_const, const PackedKeyTable*,
                                                PackedKeyTable*>;
        using ListReference = std::conditional_t<is_const, const List&, List&>;

    public:
        // What an entry reads as: the key by value, the list in place.
        struct Entry {
            PackedKey first;
            ListReference second;
        };
        struct Arrow {
            const Entry* operator->() const { return &entry; }
            Entry entry;
        };

        using iterator_category = std::forward_iterator_tag;
        using value_type = Entry;
        using difference_type = std::ptrdiff_t;
        using pointer = Arrow;
        using reference = Entry;

        Iterator() = default;
        // Mutable iterators convert to constant ones.
        template <bool other_const,
                  typename = std::enable_if_t<is_const && !other_const>>
        Iterator(const Iterator<other_const>& other)
            : table_(other.table_), slot_(other.slot_),
              stretch_(other.stretch_), group_(other.group_) {}

        Entry operator*() const {
            return {PackedKey{group_, table_->position(slot_)},
                    table_->list(slot_)};
        }
        Arrow operator->() const { return {**this}; }

        Iterator& operator++() {
            if (stretch_ == NONE) {
                stretch_ = table_->stretch_of(slot_);
            }
            ++slot_;
            skip_erased();
            return *this;
        }
        Iterator operator++(int) {
            auto copy = *this;
            ++*this;
            return copy;
        }

        friend bool operator==(const Iterator& a, const Iterator& b) {
            return a.slot_ == b.slot_;
        }
        friend bool operator!=(const Iterator& a, const Iterator& b) {
            return a.slot_ != b.slot_;
        }

    private:
        friend class PackedKeyTable;
        template <bool>
        friend class Iterator;

        // At `slot` of the known stretch, or of an unknown one (NONE) whose
        // group is given.
        Iterator(TablePointer table, slot_t slot, slot_t stretch, index_t group)
            : table_(table), slot_(slot), stretch_(stretch), group_(group) {}

        // Moves on to the first live slot from here, or to the end.
        void skip_erased() {
            const auto& stretches = table_->stretches_;
            while (slot_ < table_->nb_slots_ && table_->is_erased(slot_)) {
                ++slot_;
            }
            if (slot_ >= table_->nb_slots_) {
                slot_ = NONE;
                return;
            }
            while (stretch_ + 1 < stretches.size() &&
                   stretches[stretch_ + 1].first <= slot_) {
                ++stretch_;
            }
            group_ = stretches[stretch_].group;
        }

        TablePointer table_{nullptr};
        slot_t slot_{NONE};
        slot_t stretch_{NONE};
        index_t group_{0};
    };

    using key_type = PackedKey;
    using mapped_type = List;
    using iterator = Iterator<false>;
    using const_iterator = Iterator<true>;

    PackedKeyTable() = default;
    PackedKeyTable(const PackedKeyTable& other) { copy_from(other); }
    PackedKeyTable(PackedKeyTable&& other) noexcept { swap(other); }
    PackedKeyTable& operator=(const PackedKeyTable& other) {
        if (this != &other) {
            clear();
            copy_from(other);
        }
        return *this;
    }
    PackedKeyTable& operator=(PackedKeyTable&& other) noexcept {
        if (this != &other) {
            clear();
            swap(other);
        }
        return *this;
    }
    ~PackedKeyTable() = default;

    iterator begin() { return first_live<iterator>(this); }
    iterator end() { return {this, NONE, NONE, 0}; }
    const_iterator begin() const { return first_live<const_iterator>(this); }
    const_iterator end() const { return {this, NONE, NONE, 0}; }

    std::size_t size() const { return index_.size(); }
    bool empty() const { return index_.size() == 0; }

    // Prepares the slot table for `count` keys.
    void reserve(std::size_t count) {
        chunks_.reserve((count + CHUNK_SIZE - 1) / CHUNK_SIZE);
    }

    // Removes every entry and gives the memory back.
    void clear() {
        chunks_.clear();
        stretches_.clear();
        nb_slots_ = 0;
        nb_erased_ = 0;
        index_ = Index{};
    }

    iterator find(PackedKey key) { return at_slot<iterator>(this, key); }
    const_iterator find(PackedKey key) const {
        return at_slot<const_iterator>(this, key);
    }
    bool contains(PackedKey key) const { return index_.find(key) != NONE; }

    // Starts loading the memory a lookup or insertion of `key` will read.
    void prefetch(PackedKey key) const { index_.prefetch(key); }

    // Returns the list of `key`. Throws std::out_of_range with what()
    // "absl::linked_hash_map::at" when the key is absent.
    const List& at(PackedKey key) const {
        const auto slot = index_.find(key);
        if (slot == NONE) {
            throw std::out_of_range("absl::linked_hash_map::at");
        }
        return list(slot);
    }

    // Returns the list of `key`, appending an empty one if absent.
    List& operator[](PackedKey key) {
        if (const auto slot = index_.find(key); slot != NONE) {
            return list(slot);
        }
        return list(append(key));
    }

    // Removes the entry at `position`.
    void erase(const_iterator position) {
        const auto slot = position.slot_;
        index_.erase(PackedKey{position.group_, this->position(slot)}, slot);
        list(slot) = List{};
        set_erased(slot);
        ++nb_erased_;
    }

private:
    index_t position(slot_t slot) const {
        return chunks_[slot >> CHUNK_BITS]->positions[slot & (CHUNK_SIZE - 1)];
    }
    index_t& position(slot_t slot) {
        return chunks_[slot >> CHUNK_BITS]->positions[slot & (CHUNK_SIZE - 1)];
    }
    const List& list(slot_t slot) const {
        return chunks_[slot >> CHUNK_BITS]->lists[slot & (CHUNK_SIZE - 1)];
    }
    List& list(slot_t slot) {
        return chunks_[slot >> CHUNK_BITS]->lists[slot & (CHUNK_SIZE - 1)];
    }
    const std::uint64_t& erased_word(slot_t slot) const {
        return chunks_[slot >> CHUNK_BITS]
            ->erased[(slot & (CHUNK_SIZE - 1)) / WORD_BITS];
    }
    std::uint64_t& erased_word(slot_t slot) {
        return chunks_[slot >> CHUNK_BITS]
            ->erased[(slot & (CHUNK_SIZE - 1)) / WORD_BITS];
    }
    bool is_erased(slot_t slot) const {
        return (erased_word(slot) >> (slot % WORD_BITS) & 1) != 0;
    }
    void set_erased(slot_t slot) {
        erased_word(slot) |= std::uint64_t{1} << (slot % WORD_BITS);
    }
    void clear_erased(slot_t slot) {
        erased_word(slot) &= ~(std::uint64_t{1} << (slot % WORD_BITS));
    }

    // The stretch that holds `slot`.
    slot_t stretch_of(slot_t slot) const {
        const auto it = std::upper_bound(
            stretches_.begin(), stretches_.end(), slot,
            [](slot_t value, const Stretch& s) { return value < s.first; });
        return static_cast<slot_t>(it - stretches_.begin() - 1);
    }

    template <typename It, typename Table>
    static It first_live(Table* table) {
        if (table->nb_slots_ == 0) {
            return {table, NONE, NONE, 0};
        }
        It it{table, 0, 0, table->stretches_.front().group};
        it.skip_erased();
        return it;
    }

    template <typename It, typename Table>
    static It at_slot(Table* table, PackedKey key) {
        const auto slot = table->index_.find(key);
        return {table, slot, NONE, key.group()};
    }

    // Appends an empty list for `key`, absent, and returns its slot.
    slot_t append(PackedKey key) {
        if (nb_erased_ >= CHUNK_SIZE && 2 * nb_erased_ >= nb_slots_) {
            pack();
        }
        if (nb_slots_ == NONE) {
            throw std::length_error("PackedKeyTable is full");
        }
        const auto slot = nb_slots_;
        if ((slot & (CHUNK_SIZE - 1)) == 0 &&
            (slot >> CHUNK_BITS) == chunks_.size()) {
            chunks_.push_back(std::make_unique<Chunk>());
        }
        if (stretches_.empty() || stretches_.back().group != key.group()) {
            stretches_.push_back({slot, key.group()});
        }
        index_.insert(key, slot);
        position(slot) = key.position();
        ++nb_slots_;
        return slot;
    }

    // Moves the live slots to the front, in order, and gives back the
    // chunks left empty.
    void pack() {
        std::vector<Stretch> stretches;
        slot_t kept = 0;
        for (auto it = begin(); it != end(); ++it) {
            const auto slot = it.slot_;
            const auto group = it.group_;
            if (stretches.empty() || stretches.back().group != group) {
                stretches.push_back({kept, group});
            }
            if (slot != kept) {
                position(kept) = position(slot);
                list(kept) = std::move(list(slot));
                list(slot) = List{};
                clear_erased(kept);
                index_.move(PackedKey{group, position(kept)}, kept);
            }
            ++kept;
        }
        for (auto slot = kept; slot < nb_slots_; ++slot) {
            clear_erased(slot);
        }
        chunks_.resize((kept + CHUNK_SIZE - 1) / CHUNK_SIZE);
        stretches_ = std::move(stretches);
        nb_slots_ = kept;
        nb_erased_ = 0;
    }

    void copy_from(const PackedKeyTable& other) {
        reserve(other.size());
        for (const auto& entry : other) {
            (*this)[entry.first] = entry.second;
        }
    }

    void swap(PackedKeyTable& other) noexcept {
        std::swap(chunks_, other.chunks_);
        std::swap(stretches_, other.stretches_);
        std::swap(nb_slots_, other.nb_slots_);
        std::swap(nb_erased_, other.nb_erased_);
        std::swap(index_, other.index_);
    }

    std::vector<std::unique_ptr<Chunk>> chunks_;
    std::vector<Stretch> stretches_;
    slot_t nb_slots_{0};
    slot_t nb_erased_{0};
    Index index_;
};
} // namespace detail
} // namespace quarn
