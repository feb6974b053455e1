#pragma once

#include <memory>
#include <vector>

#include <quarn/mesh/element_identifiers.h>
#include <quarn/mesh/vertex_set_builder.h>

namespace quarn {
class Graph;

// Edits a Graph (and the graph part of an EdgedCurve). Never deletes
// vertices except through delete_isolated_vertices.
class QUARN_MESH_API GraphBuilder : public VertexSetBuilder {
public:
    // Returns the builder registered for the graph's implementation;
    // throws OpenQuarnMeshException "Cannot create mesh builder with key:
    // <key>" when none is.
    static std::unique_ptr<GraphBuilder> create(Graph& mesh);

    explicit GraphBuilder(Graph& mesh);

    // Appends an edge with both ends unset and returns its index.
    index_t create_edge();

    // Appends the edge from `v0` to `v1` and returns its index. Throws
    // OpenQuarnMeshException (kind 0) when a vertex is out of range.
    index_t create_edge(index_t v0, index_t v1);

    // Attaches one end of an edge to `vertex` (detaching it from its
    // previous vertex). Throws OpenQuarnMeshException (kind 0) when the
    // edge, the end or the vertex is out of range.
    void set_edge_vertex(const EdgeVertex& edge_vertex, index_t vertex);

    // Deletes the flagged edges; the others keep their relative order and
    // every vertex stays. Returns, for every old edge, its new index or
    // NO_ID. Throws OpenQuarnMeshException (kind 0) when the flag count is
    // not the edge count.
    std::vector<index_t> delete_edges(const std::vector<bool>& to_delete);

private:
    void detach(const EdgeVertex& edge_vertex, index_t vertex);

    Graph& graph_;
};
} // namespace quarn
