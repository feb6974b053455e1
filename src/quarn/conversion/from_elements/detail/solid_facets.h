#pragma once

#include <vector>

#include <absl/types/span.h>

#include <quarn/basic/index.h>
#include <quarn/conversion/conversion_export.h>

namespace quarn {
template <index_t dimension>
class SolidMesh;

// Facet passes over a solid for its conversion: the border facets, the
// adjacencies cut across chosen facets, the facets around each edge.
namespace detail {
// Returns the facet-list index of every polyhedron facet on the border of
// `solid`, polyhedron by polyhedron, in local facet order (a facet on the
// border on both sides comes twice). The facet list must be enabled.
QUARN_CONVERSION_API std::vector<index_t>
border_facets(const SolidMesh<3>& solid);

// Unsets, on both sides, the adjacency across every facet flagged in
// `is_surface_facet` (one flag per entry of the solid's facet list).
QUARN_CONVERSION_API void
remove_adjacencies_on_facets(SolidMesh<3>& solid,
                             const std::vector<bool>& is_surface_facet);

// Returns, for every edge of the solid's edge list, the number of the
// listed facets that contain it. Both lists must be enabled.
QUARN_CONVERSION_API std::vector<index_t>
count_facet_edges(const SolidMesh<3>& solid, absl::Span<const index_t> facets);
} // namespace detail
} // namespace quarn
