#pragma once

#include <absl/functional/function_ref.h>
#include <absl/types/span.h>

#include <quarn/basic/index.h>

namespace quarn {
namespace detail {
class SurfacePolygons;

// A polygon edge seen from the smaller of its two vertices.
struct SurfaceEdgeGroupEntry {
    // The larger vertex of the edge (the same as the smaller one for an
    // edge joining a vertex to itself).
    index_t other_vertex;
    index_t polygon;
    // Slot of the polygon edge (see SurfacePolygons).
    index_t slot;
    local_index_t edge;
};

// Calls `visit` once per distinct pair of vertices joined by at least one
// polygon edge, with the smaller vertex and the polygon edges joining the
// pair in either orientation, by increasing polygon then local edge.
// Pairs come by increasing smaller vertex, then larger vertex.
//
// Works vertex by vertex on the incidence lists, without a global sort:
// linear in the number of polygon edges for bounded vertex valences.
void for_each_surface_edge_group(
    const SurfacePolygons& polygons,
    absl::FunctionRef<void(index_t, absl::Span<const SurfaceEdgeGroupEntry>)>
        visit);
} // namespace detail
} // namespace quarn
