#pragma once

#include <array>
#include <memory>
#include <vector>

#include <quarn/basic/index.h>
#include <quarn/modifier/modifier_export.h>

namespace quarn {
class Graph;
class GraphBuilder;

// Splits graph edges without renumbering anything until clean(): a split
// edge stays in the graph, inactive, and its two halves get fresh indices.
class QUARN_MODIFIER_API GraphModifier {
public:
    // What one edge split did.
    struct SplitEdgeInfo {
        // The edge that was split, inactive until clean().
        index_t split_edge{NO_ID};
        // The halves: (end 0, new vertex) and (new vertex, end 1).
        std::array<index_t, 2> new_edges{{NO_ID, NO_ID}};
        // The vertex between the halves.
        index_t new_vertex{NO_ID};
    };

    // Old-to-new tables of clean(), NO_ID for deleted items.
    struct CleanInfo {
        std::vector<index_t> vertices;
        std::vector<index_t> edges;
    };

    // Keeps references to both; they must outlive the modifier.
    GraphModifier(const Graph& graph, GraphBuilder& builder);
    ~GraphModifier();
    GraphModifier(GraphModifier&&) noexcept;

    // Replaces active `edge` by two edges through the existing vertex
    // `new_vertex`; edge attributes are copied to both halves. Throws
    // OpenQuarnMeshException (kind 0) when the edge is out of range or
    // inactive, or an end is unset.
    SplitEdgeInfo split_edge(index_t edge, index_t new_vertex);

    // Tells whether `edge` has not been replaced by a split.
    bool is_edge_active(index_t edge) const;

    // Tells whether some edge is waiting for clean().
    bool has_inactive_edges() const;

    // Deletes the inactive edges (vertices stay) and returns the tables.
    CleanInfo clean();

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};
} // namespace quarn
