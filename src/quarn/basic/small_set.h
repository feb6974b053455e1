#pragma once

#include <algorithm>
#include <cstddef>

#include <absl/container/inlined_vector.h>

namespace quarn {
// Set of a few values kept inline (room for N before allocating), in
// insertion order. Lookup is a linear scan: meant for short lists.
template <typename T, std::size_t N>
class SmallSet {
public:
    using const_iterator = typename absl::InlinedVector<T, N>::const_iterator;

    // Appends `value` unless present; tells whether it was appended.
    bool insert(const T& value) {
        if (contains(value)) {
            return false;
        }
        values_.push_back(value);
        return true;
    }

    // Tells whether `value` is in the set.
    bool contains(const T& value) const {
        return std::find(values_.begin(), values_.end(), value) !=
               values_.end();
    }

    // Removes `value` if present, keeping the order of the others; tells
    // whether it was there.
    bool erase(const T& value) {
        const auto it = std::find(values_.begin(), values_.end(), value);
        if (it == values_.end()) {
            return false;
        }
        values_.erase(it);
        return true;
    }

    std::size_t size() const { return values_.size(); }
    bool empty() const { return values_.empty(); }

    // Returns the i-th value in insertion order.
    const T& at(std::size_t i) const { return values_.at(i); }
    const T& operator[](std::size_t i) const { return values_[i]; }

    const_iterator begin() const { return values_.begin(); }
    const_iterator end() const { return values_.end(); }

    friend bool operator==(const SmallSet& a, const SmallSet& b) {
        return a.values_ == b.values_;
    }

private:
    absl::InlinedVector<T, N> values_;
};
} // namespace quarn
