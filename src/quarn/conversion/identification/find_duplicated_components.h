#pragma once

#include <vector>

#include <quarn/basic/uuid.h>
#include <quarn/conversion/conversion_export.h>

namespace quarn {
namespace internal {
// Returns the groups of duplicated components of `range` (the lines or the
// surfaces of `model`): components whose meshes have the same numbers of
// vertices and of elements (edges or polygons), whose unique vertices all
// belong to the first component's and whose elements, seen through unique
// vertices (an edge as an unordered pair, a polygon as a cycle in either
// direction), are all elements of the first component. Geometry is not
// compared.
//
// Each group has at least two members, its first member being the one the
// others duplicate; groups come in the order of their first member and
// members in range order. Only components with the same vertex count,
// element count and smallest unique vertex are compared.
template <typename Model, typename Range>
QUARN_CONVERSION_API std::vector<std::vector<uuid>>
find_duplicated_components(const Model& model, const Range& range);
} // namespace internal
} // namespace quarn
