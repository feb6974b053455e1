#pragma once

#include <vector>

#include <quarn/basic/index.h>
#include <quarn/mesh/mesh_export.h>

namespace quarn {
class Graph;

namespace detail {
// Finds the connected parts of a graph: vertices joined by edges. An edge
// with an unset end joins nothing; a vertex without edges is a part of its
// own. Keeps a reference to the graph.
class QUARN_MESH_API GraphIdentifier {
public:
    // Prepares to identify the parts of `graph`; finds nothing yet.
    explicit GraphIdentifier(const Graph& graph);

    // Groups the vertices into connected parts and returns the number of
    // parts. Linear in the number of vertices and edges.
    index_t identify_vertices();

    // Returns the parts found by the last identify_vertices() (none
    // before): ordered by their smallest vertex, each listing its vertices
    // by increasing index.
    const std::vector<std::vector<index_t>>&
    identified_connected_vertices() const {
        return parts_;
    }

private:
    const Graph& graph_;
    std::vector<std::vector<index_t>> parts_;
};
} // namespace detail
} // namespace quarn
