#pragma once

#include <cstdint>
#include <limits>

namespace quarn {
// Index of a vertex, element or unique vertex.
using index_t = std::uint32_t;

// Index of a vertex or facet inside one element (polygon, polyhedron).
using local_index_t = std::uint8_t;

// Marks "no vertex, no element, no unique vertex" everywhere; it is also
// the entry of a deleted item in old-to-new tables.
constexpr index_t NO_ID = std::numeric_limits<index_t>::max();

// Marks "no local index".
constexpr local_index_t NO_LID = std::numeric_limits<local_index_t>::max();
} // namespace quarn
