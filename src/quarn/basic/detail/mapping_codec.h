#pragma once

#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include <absl/container/flat_hash_map.h>

#include <quarn/basic/compact_list.h>
#include <quarn/basic/detail/dense_key.h>
#include <quarn/basic/detail/packed_key.h>
#include <quarn/basic/index.h>

namespace quarn {
namespace detail {
// How a mapping stores the values of one side: as they are, or, for
// (group, position) keys, packed in one word against a table of the groups
// met (see PackedKey). A mesh element mapping then holds 8 bytes a key
// instead of a 16-byte uuid and an index.
//
// encode() gives the stored form, adding the group when new; find() gives
// it without changing anything, empty when the group was never met (no key
// of it can be stored); decode() gives the value back.
template <typename T, bool = DenseKey<T>::value>
class MappingCodec {
public:
    using Stored = T;
    using List = CompactList<T>;

    const T& encode(const T& value) { return value; }
    const T* find(const T& value) const { return &value; }
    const T& decode(const T& stored) const { return stored; }
    const List& decode_list(const List& stored) const { return stored; }
};

template <typename T>
class MappingCodec<T, true> {
    using Traits = DenseKey<T>;
    using Group =
        std::decay_t<decltype(Traits::group(std::declval<const T&>()))>;

public:
    using Stored = PackedKey;
    using List = PackedKeyList;

    PackedKey encode(const T& value) {
        return {number(Traits::group(value)), Traits::position(value)};
    }

    std::optional<PackedKey> find(const T& value) const {
        const auto& group = Traits::group(value);
        if (last_ < groups_.size() && groups_[last_] == group) {
            return PackedKey{last_, Traits::position(value)};
        }
        const auto it = numbers_.find(group);
        if (it == numbers_.end()) {
            return std::nullopt;
        }
        return PackedKey{it->second, Traits::position(value)};
    }

    T decode(PackedKey stored) const {
        return Traits::make(groups_[stored.group()], stored.position());
    }

    CompactList<T> decode_list(const PackedKeyList& stored) const {
        CompactList<T> values;
        for (const auto key : stored) {
            values.push_back(decode(key));
        }
        return values;
    }

private:
    // The number of `group`, given at its first encoding. Encodings come
    // in long runs on one group, whose number is remembered.
    index_t number(const Group& group) {
        if (last_ < groups_.size() && groups_[last_] == group) {
            return last_;
        }
        const auto it = numbers_.find(group);
        if (it != numbers_.end()) {
            last_ = it->second;
            return last_;
        }
        if (groups_.size() >= PackedKey::MAX_GROUPS) {
            throw std::length_error("GenericMapping: too many components");
        }
        const auto added = static_cast<index_t>(groups_.size());
        groups_.push_back(group);
        try {
            numbers_.emplace(group, added);
        } catch (...) {
            groups_.pop_back();
            throw;
        }
        last_ = added;
        return last_;
    }

    std::vector<Group> groups_;
    absl::flat_hash_map<Group, index_t> numbers_;
    index_t last_{NO_ID};
};
} // namespace detail
} // namespace quarn
