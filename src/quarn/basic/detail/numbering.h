#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <vector>

#include <absl/container/flat_hash_map.h>

#include <quarn/basic/index.h>

namespace quarn {
namespace detail {
// Numbers distinct values densely from 0 in the order first met, so that
// tables can name a large value (a uuid, a ComponentID) by a 4-byte number.
// Numbers are never given back. Values come in long runs of the same one,
// whose number is remembered.
template <typename Value>
class Numbering {
public:
    // Numbers stay below `limit`.
    explicit Numbering(index_t limit = NO_ID) : limit_(limit) {}

    // Returns the number of `value`, giving it the next one when new.
    // Throws std::length_error when the numbers would reach the limit.
    index_t number(const Value& value) {
        if (const auto known = find(value)) {
            last_ = *known;
            return last_;
        }
        if (values_.size() >= limit_) {
            throw std::length_error("Numbering: too many values");
        }
        const auto added = static_cast<index_t>(values_.size());
        values_.push_back(value);
        try {
            numbers_.emplace(value, added);
        } catch (...) {
            values_.pop_back();
            throw;
        }
        last_ = added;
        return last_;
    }

    // Returns the number of `value`, empty when it has none.
    std::optional<index_t> find(const Value& value) const {
        if (last_ < values_.size() && values_[last_] == value) {
            return last_;
        }
        const auto it = numbers_.find(value);
        if (it == numbers_.end()) {
            return std::nullopt;
        }
        return it->second;
    }

    // Returns the value of `number`, which must have been given.
    const Value& operator[](index_t number) const { return values_[number]; }

    // Returns the values, by number.
    const std::vector<Value>& values() const { return values_; }

private:
    index_t limit_;
    std::vector<Value> values_;
    absl::flat_hash_map<Value, index_t> numbers_;
    index_t last_{NO_ID};
};
} // namespace detail
} // namespace quarn
