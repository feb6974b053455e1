/*
 * Splits graph edges through existing vertices without renumbering anything until clean(). Impl
 * keeps references to the graph and its builder, plus a bit mask and a count of the edges replaced
 * since the last clean. A split checks its input and only then creates the two halves and copies
 * the edge attributes onto them. After that it marks the old edge inactive. clean() gives the mask
 * to the builder's edge deletion and resets the state, so any number of splits can come before one
 * clean.
 */
#include <quarn/modifier/graph_modifier.h>

#include <numeric>

#include <quarn/basic/concat.h>
#include <quarn/basic/openquarn_exception.h>
#include <quarn/mesh/graph.h>
#include <quarn/mesh/graph_builder.h>

namespace quarn {
class GraphModifier::Impl {
public:
    Impl(const Graph& graph, GraphBuilder& builder)
        : graph_(graph), builder_(builder) {}

    // Every check runs before the first create_edge, so a throw leaves the graph unchanged.
    SplitEdgeInfo split(index_t edge, index_t new_vertex) {
        if (!is_active(edge)) {
            throw OpenQuarnMeshException(
                {}, ExceptionKind::INVALID_INPUT,
                concat("[GraphModifier::split_edge] Edge ", edge,
                       " was already split"));
        }
        const auto vertices = graph_.edge_vertices(edge);
        if (vertices[0] == NO_ID || vertices[1] == NO_ID) {
            throw OpenQuarnMeshException(
                {}, ExceptionKind::INVALID_INPUT,
                concat("[GraphModifier::split_edge] Edge ", edge,
                       " has an unset end"));
        }
        graph_.check_vertex(new_vertex, "GraphModifier::split_edge");
        SplitEdgeInfo info;
        info.split_edge = edge;
        info.new_vertex = new_vertex;
        // The halves are oriented end 0 to new vertex to end 1, so new_edges[0] touches
        // vertices[0].
        info.new_edges[0] = builder_.create_edge(vertices[0], new_vertex);
        info.new_edges[1] = builder_.create_edge(new_vertex, vertices[1]);
        auto& attributes = graph_.edge_attribute_manager();
        for (const auto half : info.new_edges) {
            attributes.assign_attribute_value(edge, half);
        }
        // The mask grows lazily. Indices past its end, such as the halves just created, count as
        // active.
        if (inactive_.size() <= edge) {
            inactive_.resize(edge + 1, false);
        }
        inactive_[edge] = true;
        // An inactive edge is refused above, so each edge is counted once and the count equals the
        // number of set flags.
        ++nb_inactive_;
        return info;
    }

    bool is_active(index_t edge) const {
        graph_.check_edge(edge, "GraphModifier::is_edge_active");
        // check_edge rejects out-of-range edges first. Any in-range index past the mask has never
        // been split.
        return edge >= inactive_.size() || !inactive_[edge];
    }

    bool has_inactive() const { return nb_inactive_ != 0; }

    CleanInfo clean() {
        CleanInfo info;
        // No vertex is deleted, so the table is the identity; with 5 vertices it is {0, 1, 2, 3,
        // 4}.
        info.vertices.resize(graph_.nb_vertices());
        std::iota(info.vertices.begin(), info.vertices.end(), index_t{0});
        // Padding gives one flag per edge, including halves created after the last split, which
        // were past the end of the mask.
        inactive_.resize(graph_.nb_edges(), false);
        info.edges = builder_.delete_edges(inactive_);
        inactive_.clear();
        nb_inactive_ = 0;
        return info;
    }

private:
    const Graph& graph_;
    GraphBuilder& builder_;
    std::vector<bool> inactive_;
    index_t nb_inactive_{0};
};

// The destructor and move constructor are defaulted here, where Impl is complete, because
// std::unique_ptr<Impl> needs it.
GraphModifier::GraphModifier(const Graph& graph, GraphBuilder& builder)
    : impl_(std::make_unique<Impl>(graph, builder)) {}
GraphModifier::~GraphModifier() = default;
GraphModifier::GraphModifier(GraphModifier&&) noexcept = default;

GraphModifier::SplitEdgeInfo GraphModifier::split_edge(index_t edge,
                                                       index_t new_vertex) {
    return impl_->split(edge, new_vertex);
}

bool GraphModifier::is_edge_active(index_t edge) const {
    return impl_->is_active(edge);
}

bool GraphModifier::has_inactive_edges() const {
    return impl_->has_inactive();
}

GraphModifier::CleanInfo GraphModifier::clean() {
    return impl_->clean();
}
} // namespace quarn
