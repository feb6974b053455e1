#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <stdexcept>
#include <type_traits>

namespace quarn {
// List of trivially copyable values that holds one value inline and moves
// to the heap from two on, in as little room as one value and a 4-byte
// count: the mapping tables keep one per entry, and nearly every entry
// holds a single value. (absl::InlinedVector<T, 1> takes a word more and
// pads small keys' entries to 8 bytes.)
//
// Iterators and references are invalidated by any change of size.
template <typename T>
class CompactList {
    static_assert(std::is_trivially_copyable_v<T>,
                  "CompactList holds trivially copyable values");

public:
    using value_type = T;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = T&;
    using const_reference = const T&;
    using pointer = T*;
    using const_pointer = const T*;
    using iterator = T*;
    using const_iterator = const T*;

    CompactList() = default;
    CompactList(std::initializer_list<T> values)
        : CompactList(values.begin(), values.end()) {}
    template <typename InputIt,
              typename = typename std::iterator_traits<InputIt>::value_type>
    CompactList(InputIt first, InputIt last) {
        for (; first != last; ++first) {
            push_back(*first);
        }
    }
    CompactList(const CompactList& other)
        : CompactList(other.begin(), other.end()) {}
    CompactList(CompactList&& other) noexcept { steal(other); }
    CompactList& operator=(const CompactList& other) {
        if (this != &other) {
            CompactList copy{other};
            *this = std::move(copy);
        }
        return *this;
    }
    CompactList& operator=(CompactList&& other) noexcept {
        if (this != &other) {
            release();
            steal(other);
        }
        return *this;
    }
    ~CompactList() { release(); }

    size_type size() const { return size_; }
    bool empty() const { return size_ == 0; }

    T* data() { return on_heap() ? heap().values : inline_value(); }
    const T* data() const { return on_heap() ? heap().values : inline_value(); }

    iterator begin() { return data(); }
    iterator end() { return data() + size_; }
    const_iterator begin() const { return data(); }
    const_iterator end() const { return data() + size_; }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

    T& operator[](size_type i) { return data()[i]; }
    const T& operator[](size_type i) const { return data()[i]; }
    // Returns value `i`; throws std::out_of_range when there is none.
    T& at(size_type i) {
        check(i);
        return data()[i];
    }
    const T& at(size_type i) const {
        check(i);
        return data()[i];
    }
    T& front() { return data()[0]; }
    const T& front() const { return data()[0]; }
    T& back() { return data()[size_ - 1]; }
    const T& back() const { return data()[size_ - 1]; }

    void push_back(const T& value) {
        if (size_ == 0) {
            new (storage_) T(value);
        } else if (size_ == 1) {
            // `value` may live in this list: read it before moving.
            const T copy = value;
            auto* values = allocate(INITIAL_HEAP);
            new (values) T(*inline_value());
            new (values + 1) T(copy);
            set_heap({values, INITIAL_HEAP});
        } else {
            auto block = heap();
            if (size_ == block.capacity) {
                const T copy = value;
                auto* values = allocate(2 * block.capacity);
                std::uninitialized_copy(block.values, block.values + size_,
                                        values);
                ::operator delete(block.values);
                block = {values, 2 * block.capacity};
                set_heap(block);
                new (block.values + size_) T(copy);
            } else {
                new (block.values + size_) T(value);
            }
        }
        ++size_;
    }

    // Removes the value at `position`, keeping the order of the others;
    // returns the position after it.
    iterator erase(const_iterator position) {
        const auto index = static_cast<size_type>(position - begin());
        auto* values = data();
        std::copy(values + index + 1, values + size_, values + index);
        if (size_ == 2) {
            // Back to one value: inline again.
            auto* block = heap().values;
            const T kept = block[0];
            ::operator delete(block);
            new (storage_) T(kept);
        }
        --size_;
        return begin() + index;
    }

    void clear() {
        release();
        size_ = 0;
    }

    friend bool operator==(const CompactList& a, const CompactList& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
    friend bool operator!=(const CompactList& a, const CompactList& b) {
        return !(a == b);
    }

private:
    static constexpr std::uint32_t INITIAL_HEAP = 4;

    // The heap block, stored byte-wise so that the list needs no pointer
    // alignment.
    struct Heap {
        T* values;
        std::uint32_t capacity;
    };
    static constexpr std::size_t HEAP_BYTES =
        sizeof(T*) + sizeof(std::uint32_t);
    static constexpr std::size_t STORAGE_BYTES =
        std::max(sizeof(T), HEAP_BYTES);

    bool on_heap() const { return size_ > 1; }

    void check(size_type i) const {
        if (i >= size_) {
            throw std::out_of_range("CompactList::at");
        }
    }

    T* inline_value() { return std::launder(reinterpret_cast<T*>(storage_)); }
    const T* inline_value() const {
        return std::launder(reinterpret_cast<const T*>(storage_));
    }

    Heap heap() const {
        Heap block;
        std::memcpy(&block.values, storage_, sizeof(T*));
        std::memcpy(&block.capacity, storage_ + sizeof(T*),
                    sizeof(std::uint32_t));
        return block;
    }
    void set_heap(const Heap& block) {
        std::memcpy(storage_, &block.values, sizeof(T*));
        std::memcpy(storage_ + sizeof(T*), &block.capacity,
                    sizeof(std::uint32_t));
    }

    static T* allocate(std::uint32_t capacity) {
        return static_cast<T*>(::operator new(capacity * sizeof(T)));
    }

    void release() {
        if (on_heap()) {
            ::operator delete(heap().values);
        }
    }

    // Takes the contents of `other`, which is left empty.
    void steal(CompactList& other) {
        std::memcpy(storage_, other.storage_, STORAGE_BYTES);
        size_ = other.size_;
        other.size_ = 0;
    }

    std::uint32_t size_{0};
    alignas(T) unsigned char storage_[STORAGE_BYTES];
};
} // namespace quarn
