#pragma once

#include <vector>

#include <absl/types/span.h>

#include <quarn/basic/index.h>

namespace quarn {
namespace detail {
class SolidLayouts;

// The polyhedra of a solid as flat arrays: polyhedron p uses
// vertices[vertex_starts[p]] to [vertex_starts[p + 1]], has the facets of
// layouts[layout_of[p]], and its facets own the slots facet_starts[p]
// onwards, in facet order.
struct SolidPolyhedra {
    absl::Span<const index_t> vertices;
    absl::Span<const index_t> vertex_starts;
    absl::Span<const index_t> facet_starts;
    absl::Span<const index_t> layout_of;
    const SolidLayouts& layouts;
    index_t nb_vertices;
};

// Returns, for every facet slot, the polyhedron of the other facet with
// the same vertex set when exactly two facets have it, NO_ID otherwise.
// Linear in the number of facet vertices, plus a sort of the facets
// sharing a smallest vertex.
std::vector<index_t> match_polyhedron_facets(const SolidPolyhedra& polyhedra);
} // namespace detail
} // namespace quarn
