#pragma once

#include <optional>
#include <type_traits>
#include <utility>

#include <quarn/basic/compact_list.h>
#include <quarn/basic/detail/dense_key.h>
#include <quarn/basic/detail/numbering.h>
#include <quarn/basic/detail/packed_key.h>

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
        return {groups_.number(Traits::group(value)), Traits::position(value)};
    }

    std::optional<PackedKey> find(const T& value) const {
        const auto group = groups_.find(Traits::group(value));
        if (!group) {
            return std::nullopt;
        }
        return PackedKey{*group, Traits::position(value)};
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
    Numbering<Group> groups_{PackedKey::MAX_GROUPS};
};
} // namespace detail
} // namespace quarn
