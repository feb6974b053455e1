/*
 * Stores a graph as two mirrored tables: edges_ holds each edge's two end vertices, NO_ID while
 * unset, and edges_around_ lists for each vertex the EdgeVertex ends attached to it. GraphBuilder,
 * a friend, edits them and keeps them in step, renumbering both with an old2new map on deletion.
 * VertexSet's vertex hooks grow and compact edges_around_ so it has one list per vertex.
 * edge_attributes_ is resized and compacted with edges_, so attribute index equals edge index.
 * Queries validate indices and throw OpenQuarnMeshException with INVALID_INPUT.
 */
#include <quarn/mesh/graph.h>

#include <algorithm>

#include <quarn/basic/concat.h>
#include <quarn/basic/openquarn_exception.h>
#include <quarn/mesh/detail/mesh_registration.h>
#include <quarn/mesh/detail/typed_clone.h>
#include <quarn/mesh/graph_builder.h>
#include <quarn/mesh/mesh_factory.h>

namespace {
class OpenQuarnGraph final : public quarn::Graph {
public:
    static quarn::MeshImpl impl_name_static() {
        return quarn::MeshImpl{"OpenQuarnGraph"};
    }

    quarn::MeshImpl impl_name() const override { return impl_name_static(); }

    std::unique_ptr<quarn::VertexSet> clone_vertex_set() const override {
        auto clone = std::make_unique<OpenQuarnGraph>();
        clone->copy_graph(*this);
        return clone;
    }
};
} // namespace

namespace quarn {
std::unique_ptr<Graph> Graph::create() {
    return create(MeshFactory::default_impl(type_name_static()));
}

std::unique_ptr<Graph> Graph::create(const MeshImpl& impl) {
    return MeshFactory::create_mesh<Graph>(impl);
}

MeshType Graph::type_name_static() {
    return MeshType{"Graph"};
}

std::unique_ptr<Graph> Graph::clone() const {
    return detail::typed_clone<Graph>(clone_vertex_set());
}

void Graph::check_edge(index_t edge, const char* operation) const {
    if (edge >= nb_edges()) {
        throw OpenQuarnMeshException(
            {}, ExceptionKind::INVALID_INPUT,
            concat("[", operation, "] Edge ", edge,
                   " out of range, number of edges: ", nb_edges()));
    }
}

index_t Graph::edge_vertex(const EdgeVertex& edge_vertex) const {
    check_edge(edge_vertex.edge_id, "Graph::edge_vertex");
    // Only 0 and 1 name an end; the int cast prints the end as a number.
    if (edge_vertex.vertex_id > 1) {
        throw OpenQuarnMeshException(
            {}, ExceptionKind::INVALID_INPUT,
            concat("[Graph::edge_vertex] Edge end ",
                   static_cast<int>(edge_vertex.vertex_id),
                   " is neither 0 nor 1"));
    }
    return edges_[edge_vertex.edge_id][edge_vertex.vertex_id];
}

const std::array<index_t, 2>& Graph::edge_vertices(index_t edge) const {
    check_edge(edge, "Graph::edge_vertices");
    return edges_[edge];
}

const Graph::EdgesAroundVertex&
Graph::edges_around_vertex(index_t vertex) const {
    check_vertex(vertex, "Graph::edges_around_vertex");
    return edges_around_[vertex];
}

std::vector<index_t> Graph::vertices_around_vertex(index_t vertex) const {
    std::vector<index_t> neighbors;
    for (const auto& end : edges_around_vertex(vertex)) {
        // The far end of each attached end is the neighbour; unset ends are skipped and the linear
        // search keeps first appearances, so a loop lists its vertex once. Vertex 0 with ends
        // {0,0},{2,1} on edges 0→1 and 2→0 yields {1, 2}.
        const auto other = edges_[end.edge_id][1 - end.vertex_id];
        if (other != NO_ID && std::find(neighbors.begin(), neighbors.end(),
                                        other) == neighbors.end()) {
            neighbors.push_back(other);
        }
    }
    return neighbors;
}

std::optional<index_t> Graph::edge_from_vertices(index_t v0, index_t v1) const {
    // v0 is checked inside edges_around_vertex, so only v1 needs its own check. Reading the far
    // end of v0's ends finds the edge in either direction.
    check_vertex(v1, "Graph::edge_from_vertices");
    for (const auto& end : edges_around_vertex(v0)) {
        if (edges_[end.edge_id][1 - end.vertex_id] == v1) {
            return end.edge_id;
        }
    }
    return std::nullopt;
}

bool Graph::is_vertex_isolated(index_t vertex) const {
    return edges_around_vertex(vertex).empty();
}

void Graph::copy_graph(const Graph& other) {
    copy_vertex_set(other);
    edges_ = other.edges_;
    edges_around_ = other.edges_around_;
    edge_attributes_.copy(other.edge_attributes_);
}

void Graph::on_vertices_created(index_t count) {
    // One empty list per new vertex, so set_edge_vertex can index edges_around_ by any valid
    // vertex.
    edges_around_.resize(edges_around_.size() + count);
}

void Graph::on_vertices_deleted(const std::vector<bool>& /*to_delete*/,
                                const std::vector<index_t>& old2new) {
    for (auto& edge : edges_) {
        for (auto& vertex : edge) {
            if (vertex != NO_ID) {
                // Ends on a deleted vertex map to NO_ID and become unset.
                vertex = old2new[vertex];
            }
        }
    }
    for (index_t old = 0; old < old2new.size(); ++old) {
        if (old2new[old] != NO_ID && old2new[old] != old) {
            // Lists move down in increasing order, relying on old2new never raising an index;
            // their entries name edges, which are unchanged, so they need no renumbering.
            edges_around_[old2new[old]] = std::move(edges_around_[old]);
        }
    }
    index_t kept = 0;
    for (const auto new_index : old2new) {
        kept += new_index != NO_ID ? 1 : 0;
    }
    edges_around_.resize(kept);
}

std::unique_ptr<GraphBuilder> GraphBuilder::create(Graph& mesh) {
    return MeshBuilderFactory::create_builder<GraphBuilder>(mesh);
}

GraphBuilder::GraphBuilder(Graph& mesh)
    : VertexSetBuilder(mesh), graph_(mesh) {}

index_t GraphBuilder::create_edge() {
    const auto edge = graph_.nb_edges();
    // The new index NO_ID - 1 is refused, so the edge count stays below NO_ID.
    if (edge == NO_ID - 1) {
        throw OpenQuarnMeshException({}, ExceptionKind::INVALID_INPUT,
                                     "[GraphBuilder::create_edge] Too many "
                                     "edges");
    }
    graph_.edges_.push_back({NO_ID, NO_ID});
    // Attributes grow with edges_ so attribute index equals edge index; no vertex list changes
    // while both ends are unset.
    graph_.edge_attributes_.resize(edge + 1);
    return edge;
}

index_t GraphBuilder::create_edge(index_t v0, index_t v1) {
    // Both vertices are checked before the edge is appended, so a bad vertex leaves no half-made
    // edge.
    graph_.check_vertex(v0, "GraphBuilder::create_edge");
    graph_.check_vertex(v1, "GraphBuilder::create_edge");
    const auto edge = create_edge();
    // End 0 is attached before end 1, which fixes attachment order: create_edge(2, 0) puts {2,1}
    // after {0,0} in vertex 0's list.
    set_edge_vertex({edge, 0}, v0);
    set_edge_vertex({edge, 1}, v1);
    return edge;
}

void GraphBuilder::set_edge_vertex(const EdgeVertex& edge_vertex,
                                   index_t vertex) {
    const auto previous = graph_.edge_vertex(edge_vertex);
    graph_.check_vertex(vertex, "GraphBuilder::set_edge_vertex");
    // Re-setting the same vertex returns early, so the end is neither duplicated nor moved to the
    // back.
    if (previous == vertex) {
        return;
    }
    if (previous != NO_ID) {
        detach(edge_vertex, previous);
    }
    graph_.edges_[edge_vertex.edge_id][edge_vertex.vertex_id] = vertex;
    graph_.edges_around_[vertex].push_back(edge_vertex);
}

void GraphBuilder::detach(const EdgeVertex& edge_vertex, index_t vertex) {
    auto& around = graph_.edges_around_[vertex];
    const auto it = std::find(around.begin(), around.end(), edge_vertex);
    if (it != around.end()) {
        around.erase(it);
    }
}

std::vector<index_t>
GraphBuilder::delete_edges(const std::vector<bool>& to_delete) {
    if (to_delete.size() != graph_.nb_edges()) {
        throw OpenQuarnMeshException(
            {}, ExceptionKind::INVALID_INPUT,
            concat("[GraphBuilder::delete_edges] ", to_delete.size(),
                   " flags given for ", graph_.nb_edges(), " edges"));
    }
    // The attribute manager compacts the edge attributes and yields the map reused for edges_ and
    // the lists, keeping all three aligned.
    auto old2new = graph_.edge_attributes_.delete_elements(to_delete);
    auto& edges = graph_.edges_;
    for (index_t old = 0; old < old2new.size(); ++old) {
        if (old2new[old] != NO_ID) {
            edges[old2new[old]] = edges[old];
        }
    }
    edges.resize(graph_.edge_attributes_.nb_elements());
    for (auto& around : graph_.edges_around_) {
        // Ends of deleted edges leave every list, then the rest are renumbered; vertices stay.
        // Deleting edge 1 of 0→1, 1→2, 2→0 turns vertex 2's list {1,1},{2,0} into {1,0}.
        around.erase(std::remove_if(around.begin(), around.end(),
                                    [&old2new](const EdgeVertex& end) {
                                        return old2new[end.edge_id] == NO_ID;
                                    }),
                     around.end());
        for (auto& end : around) {
            end.edge_id = old2new[end.edge_id];
        }
    }
    return old2new;
}

namespace detail {
void register_graphs() {
    register_mesh_implementation<Graph, OpenQuarnGraph, GraphBuilder>();
}
} // namespace detail
} // namespace quarn
