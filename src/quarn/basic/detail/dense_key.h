#pragma once

#include <type_traits>

namespace quarn {
namespace detail {
// Tells the insertion-ordered tables that a key is a (group, position)
// pair, such as (component, mesh vertex): they then index the keys of
// each group by position in an array instead of hashing whole keys, which
// keeps the keys of one component, met in index order, side by side in
// memory. A specialization provides
//   static const Group& group(const Key&);
//   static index_t position(const Key&);
// with Group hashable by absl, and, for the mappings, which store such keys
// packed (see MappingCodec),
//   static Key make(const Group&, index_t position);
template <typename Key>
struct DenseKey : std::false_type {};
} // namespace detail
} // namespace quarn
