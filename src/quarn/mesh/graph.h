#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include <absl/container/inlined_vector.h>

#include <quarn/mesh/element_identifiers.h>
#include <quarn/mesh/vertex_set.h>

namespace quarn {
class GraphBuilder;

// Vertices joined by edges, without geometry. Edge e runs from end 0 to
// end 1. An end may be unset (NO_ID) between GraphBuilder::create_edge()
// and set_edge_vertex().
//
// The ends attached to a vertex are listed in attachment order:
// create_edge(v0, v1) attaches end 0 then end 1, set_edge_vertex moves an
// end to the back of its new vertex's list, deletions keep the order of
// the rest. Implementation: "OpenQuarnGraph".
class QUARN_MESH_API Graph : public VertexSet {
public:
    using EdgesAroundVertex = absl::InlinedVector<EdgeVertex, 2>;

    // Returns a new empty graph of the default implementation.
    static std::unique_ptr<Graph> create();

    // Returns a new empty graph of implementation `impl`.
    static std::unique_ptr<Graph> create(const MeshImpl& impl);

    // Returns "Graph".
    static MeshType type_name_static();

    MeshType type_name() const override { return type_name_static(); }

    // Returns a deep copy (see VertexSet::clone_vertex_set).
    std::unique_ptr<Graph> clone() const;

    // Returns the number of edges.
    index_t nb_edges() const { return static_cast<index_t>(edges_.size()); }

    // Returns the vertex at one end of an edge (NO_ID when unset).
    index_t edge_vertex(const EdgeVertex& edge_vertex) const;

    // Returns the two vertices of `edge`, end 0 first.
    const std::array<index_t, 2>& edge_vertices(index_t edge) const;

    // Returns the edge ends attached to `vertex`, in attachment order. The
    // reference is valid until the graph changes.
    const EdgesAroundVertex& edges_around_vertex(index_t vertex) const;

    // Returns the vertices joined to `vertex` by an edge, in the order of
    // edges_around_vertex, each once.
    std::vector<index_t> vertices_around_vertex(index_t vertex) const;

    // Returns an edge joining `v0` and `v1` in either direction, the first
    // one attached to `v0`; empty when none.
    std::optional<index_t> edge_from_vertices(index_t v0, index_t v1) const;

    // Tells whether no edge end is attached to `vertex`.
    bool is_vertex_isolated(index_t vertex) const override;

    // Returns the manager of the edge attributes.
    AttributeManager& edge_attribute_manager() const {
        return edge_attributes_;
    }

    // Throws OpenQuarnMeshException (kind 0) naming `operation` unless
    // `edge` is an edge of this graph.
    void check_edge(index_t edge, const char* operation) const;

protected:
    Graph() = default;

    // Copies everything of `other` into this empty graph.
    void copy_graph(const Graph& other);

    void on_vertices_created(index_t count) override;
    void on_vertices_deleted(const std::vector<bool>& to_delete,
                             const std::vector<index_t>& old2new) override;

private:
    friend class GraphBuilder;

    std::vector<std::array<index_t, 2>> edges_;
    std::vector<EdgesAroundVertex> edges_around_;
    mutable AttributeManager edge_attributes_;
};
} // namespace quarn
