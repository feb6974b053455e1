#pragma once

#include <algorithm>
#include <array>
#include <set>

#include <quarn/basic/index.h>
#include <quarn/mesh/surface_edges.h>

namespace quarn {
namespace testing {
// The vertex pairs of the edges of a surface's edge list, each pair
// sorted: edge lists compared whatever their numbering.
inline std::set<std::array<index_t, 2>>
surface_edge_set(const SurfaceEdges& edges) {
    std::set<std::array<index_t, 2>> found;
    for (index_t edge = 0; edge < edges.nb_edges(); ++edge) {
        auto vertices = edges.edge_vertices(edge);
        std::sort(vertices.begin(), vertices.end());
        found.insert(vertices);
    }
    return found;
}
} // namespace testing
} // namespace quarn
