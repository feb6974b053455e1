/*
 * Joins the ends of each edge with both ends set in a ConnectedParts over all vertices and keeps
 * its parts.
 */
#include <quarn/mesh/graph_identifier.h>

#include <quarn/mesh/detail/connected_parts.h>
#include <quarn/mesh/graph.h>

namespace quarn {
namespace detail {
GraphIdentifier::GraphIdentifier(const Graph& graph) : graph_(graph) {}

index_t GraphIdentifier::identify_vertices() {
    ConnectedParts parts{graph_.nb_vertices()};
    for (index_t edge = 0; edge < graph_.nb_edges(); ++edge) {
        const auto& ends = graph_.edge_vertices(edge);
        if (ends[0] != NO_ID && ends[1] != NO_ID) {
            parts.join(ends[0], ends[1]);
        }
    }
    // Replaced on each call, so later graph edits show only after the next call.
    parts_ = parts.parts();
    return static_cast<index_t>(parts_.size());
}
} // namespace detail
} // namespace quarn
