/*
 * Builds a model's corners and lines through a private Impl that owns a wireframe EdgedCurve, its
 * builder and a ModelBuilder of the target model. Derived classes fill the wireframe through
 * find_or_create_edge and find_or_create_vertex. These keep hash maps from unique vertices and
 * from sorted unique-vertex pairs to wireframe indices, plus a bit vector for quick membership
 * tests. build() then runs the wireframe, corner and line steps in that order: corners must exist
 * first because the line walk stops at corner vertices. Wireframe attributes record, for each
 * vertex and edge, its support unique vertex, its corner, its line and its index in that line's
 * mesh.
 */
#include <quarn/conversion/identification/corners_lines_builder.h>

#include <algorithm>
#include <vector>

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>

#include <quarn/basic/concat.h>
#include <quarn/conversion/common/quarn_conversion_exception.h>
#include <quarn/conversion/common/unset_uuid.h>
#include <quarn/mesh/attribute_sparse.h>
#include <quarn/mesh/attribute_variable.h>
#include <quarn/mesh/edged_curve_builder.h>
#include <quarn/model/detail/model_traits.h>

namespace quarn {
namespace detail {
template <typename Model>
class CornersLinesBuilder<Model>::Impl {
    using LineVertices = absl::flat_hash_map<uuid, index_t>;

public:
    static constexpr char VERTEX_ID_NAME[] = "wireframe_vertex_id";
    static constexpr char CORNER_UUID_NAME[] = "corner_uuid";
    static constexpr char LINE_UUID_NAME[] = "line_uuid";
    static constexpr char LINE_VERTEX_NAME[] = "line_vertex";
    static constexpr char LINE_EDGE_NAME[] = "line_edge";

    // wireframe_builder_ is made from *wireframe_, so wireframe_ must be initialized first, which
    // the member order below ensures. The defaults NO_ID and unset_uuid() mark a vertex or edge
    // that has no value yet.
    explicit Impl(Model& model)
        : model_(model), builder_(model), wireframe_(EdgedCurve<dim>::create()),
          wireframe_builder_(EdgedCurveBuilder<dim>::create(*wireframe_)) {
        auto& vertices = wireframe_->vertex_attribute_manager();
        auto& edges = wireframe_->edge_attribute_manager();
        vertex_id_ =
            vertices
                .template find_or_create_attribute<VariableAttribute, index_t>(
                    VERTEX_ID_NAME, NO_ID);
        corner_uuid_ =
            vertices.template find_or_create_attribute<SparseAttribute, uuid>(
                CORNER_UUID_NAME, unset_uuid());
        // A map per vertex, because a corner vertex ends several lines and has a different index
        // in each line mesh.
        line_vertex_ = vertices.template find_or_create_attribute<
            VariableAttribute, LineVertices>(LINE_VERTEX_NAME, LineVertices{});
        line_uuid_ =
            edges.template find_or_create_attribute<VariableAttribute, uuid>(
                LINE_UUID_NAME, unset_uuid());
        line_edge_ =
            edges.template find_or_create_attribute<VariableAttribute, index_t>(
                LINE_EDGE_NAME, NO_ID);
    }

    const EdgedCurve<dim>& wireframe() const { return *wireframe_; }

    std::optional<index_t> wireframe_vertex(index_t unique_vertex) const {
        if (!on_wireframe(unique_vertex)) {
            return std::nullopt;
        }
        const auto it = vertex_map_.find(unique_vertex);
        if (it == vertex_map_.end()) {
            return std::nullopt;
        }
        return it->second;
    }

    std::optional<index_t>
    wireframe_edge(const std::array<index_t, 2>& unique_vertices) const {
        // Most callers walk every polygon edge of the model: a plain flag
        // turns away the many edges off the wireframe before any hashing.
        if (!on_wireframe(unique_vertices[0]) ||
            !on_wireframe(unique_vertices[1])) {
            return std::nullopt;
        }
        // key() sorts the pair, so both orders of the two unique vertices find the same edge.
        const auto it = edge_map_.find(key(unique_vertices));
        if (it == edge_map_.end()) {
            return std::nullopt;
        }
        return it->second;
    }

    // Tells whether `unique_vertex` has a wireframe vertex.
    bool on_wireframe(index_t unique_vertex) const {
        // An index past the bit vector is simply off the wireframe. For example, with a size of 4,
        // asking for 7 returns false without resizing.
        return unique_vertex < on_wireframe_.size() &&
               on_wireframe_[unique_vertex];
    }

    index_t support(index_t vertex) const { return vertex_id_->value(vertex); }

    std::optional<uuid> corner(index_t vertex) const {
        const auto& value = corner_uuid_->value(vertex);
        // The sparse attribute returns unset_uuid() for every vertex never declared, which stands
        // for no corner.
        if (value == unset_uuid()) {
            return std::nullopt;
        }
        return value;
    }

    const uuid& line(index_t edge) const { return line_uuid_->value(edge); }

    index_t line_edge(index_t edge) const { return line_edge_->value(edge); }

    index_t line_vertex(index_t vertex, const uuid& line) const {
        const auto& entries = line_vertex_->value(vertex);
        const auto it = entries.find(line);
        if (it == entries.end()) {
            // Also thrown for a line that was built but whose chain does not contain this vertex.
            throw std::out_of_range(
                concat("[CornersLinesBuilder::line_vertex_id] Line ", line,
                       " does not pass through wireframe vertex ", vertex));
        }
        return it->second;
    }

    void declare_corner(index_t vertex, const uuid& corner) const {
        corner_uuid_->set_value(vertex, corner);
    }

    void declare_line_edge(index_t edge, const uuid& line,
                           index_t line_edge) const {
        // A set line uuid is what build_line and next_free_edge treat as an edge already taken.
        line_uuid_->set_value(edge, line);
        line_edge_->set_value(edge, line_edge);
    }

    bool add_corner(index_t vertex) {
        if (corner(vertex)) {
            return false;
        }
        // The corner is created, given one point at the wireframe location, recorded on the
        // vertex, and then its only mesh vertex (index 0) is registered on the vertex's unique
        // vertex.
        const auto& id = builder_.add_corner();
        builder_.corner_mesh_builder(id)->create_point(
            wireframe_->point(vertex));
        declare_corner(vertex, id);
        builder_.set_unique_vertex({model_.corner(id).component_id(), 0},
                                   support(vertex));
        return true;
    }

    std::pair<bool, index_t> find_or_create_vertex(index_t unique_vertex,
                                                   const Point<dim>& point) {
        // The map size is read before the insertion, so the first vertex gets 0. create_point at
        // the next step yields the same index only because wireframe vertices are created nowhere
        // else.
        const auto [it, inserted] = vertex_map_.try_emplace(
            unique_vertex, static_cast<index_t>(vertex_map_.size()));
        const auto vertex = it->second;
        if (inserted) {
            wireframe_builder_->create_point(point);
            vertex_id_->set_value(vertex, unique_vertex);
            if (unique_vertex >= on_wireframe_.size()) {
                // Grows the bit vector up to the new unique vertex. For example, inserting 5 into
                // a size of 2 resizes it to 6, leaving flags 2 to 4 false.
                on_wireframe_.resize(std::size_t{unique_vertex} + 1, false);
            }
            on_wireframe_[unique_vertex] = true;
        }
        const auto& stored = wireframe_->point(vertex);
        // For a fresh vertex this compares the point with itself. For an existing one, a mismatch
        // beyond the inexact tolerance throws, with the given point as the exception data.
        if (!stored.inexact_equal(point)) {
            throw QuarnConversionModelException(
                point, ExceptionKind::INVALID_INPUT,
                concat("[CornersLinesBuilder::find_or_create_vertex] Different "
                       "location between given point and already created "
                       "vertex, given ",
                       point, ", but registered ", stored,
                       " on wireframe vertex id ", vertex,
                       " corresponding to unique_vertex ", unique_vertex));
        }
        return {inserted, vertex};
    }

    std::pair<bool, index_t>
    find_or_create_edge(const std::array<index_t, 2>& unique_vertices,
                        const std::array<Point<dim>, 2>& points) {
        const auto [it, inserted] = edge_map_.try_emplace(
            key(unique_vertices), static_cast<index_t>(edge_map_.size()));
        // An existing edge is returned as it is, and the given points are not compared.
        if (!inserted) {
            return {false, it->second};
        }
        const auto edge = it->second;
        wireframe_builder_->create_edge();
        // Side 0 receives unique_vertices[0], so the edge's direction follows the caller's order,
        // not the sorted key.
        for (local_index_t side = 0; side < 2; ++side) {
            const auto vertex =
                find_or_create_vertex(unique_vertices[side], points[side])
                    .second;
            wireframe_builder_->set_edge_vertex({edge, side}, vertex);
        }
        return {true, edge};
    }

    void build_corners(const CornersLinesBuilder& owner) {
        // Only the counts are compared. For example, 2 wireframe vertices and no unique vertex
        // throw. add_corner registers corner vertices on unique vertices of the model.
        if (model_.nb_unique_vertices() < wireframe_->nb_vertices()) {
            throw QuarnConversionModelException(
                {}, ExceptionKind::INVALID_INPUT,
                "[CornersLinesBuilder::build_corners] Model VertexIdentifier "
                "not initialized");
        }
        for (index_t vertex = 0; vertex < wireframe_->nb_vertices(); ++vertex) {
            // Vertices already declared as corners, for example through find_or_create_corner, are
            // skipped without asking is_corner.
            if (!corner(vertex) && owner.is_corner(vertex)) {
                add_corner(vertex);
            }
        }
    }

    // The corner pass runs first, so chains with a corner end start from it with starts_at_corner
    // true. The edge pass then only picks up edges still without a line, such as loops that have
    // no corner.
    void build_lines() {
        for (index_t vertex = 0; vertex < wireframe_->nb_vertices(); ++vertex) {
            if (!corner(vertex)) {
                continue;
            }
            // Copied: building a line does not change the wireframe's
            // topology, but keep the walk independent of it.
            const auto around = wireframe_->edges_around_vertex(vertex);
            for (const auto& start : around) {
                build_line({start, true});
            }
        }
        for (index_t edge = 0; edge < wireframe_->nb_edges(); ++edge) {
            // Edges already on a line return at once inside build_line.
            build_line({{edge, 0}, false});
        }
    }

    void build_line(const BuildLineConfig& config) {
        // chain lists wireframe vertices in walk order, and chain[k] becomes line vertex k. For
        // example, a loop 0-1-2-3 started on edge 0 gives [0,1,2,3,0] and stops when back equals
        // front.
        const auto first_edge = config.start.edge_id;
        if (line(first_edge) != unset_uuid()) {
            return;
        }
        const auto id = builder_.add_line();
        std::vector<index_t> chain{wireframe_->edge_vertex(config.start)};
        // Declaring the first edge before walking marks it as taken, so next_free_edge at the far
        // end cannot walk back along it.
        declare_line_edge(first_edge, id, 0);
        chain.push_back(wireframe_->edge_vertex(config.start.opposite()));
        // The walk stops on a corner, on a return to the start vertex, or when no free edge is
        // left.
        while (!corner(chain.back()) && chain.back() != chain.front()) {
            const auto next = next_free_edge(chain.back());
            if (!next) {
                // No edge left to follow: the chain stops here.
                break;
            }
            // Edge j joins chain[j] and chain[j+1]. With two vertices in the chain, the next edge
            // gets index 1.
            declare_line_edge(next->edge_id, id,
                              static_cast<index_t>(chain.size() - 1));
            chain.push_back(wireframe_->edge_vertex(next->opposite()));
        }
        create_line_mesh(id, chain, config.starts_at_corner);
    }

    void remove_lines_edges(absl::Span<const uuid> lines) {
        const absl::flat_hash_set<uuid> removed(lines.begin(), lines.end());
        std::vector<bool> to_delete(wireframe_->nb_edges(), false);
        for (index_t edge = 0; edge < wireframe_->nb_edges(); ++edge) {
            // Edges are selected by their recorded line, so edges whose line is not listed are
            // kept.
            to_delete[edge] = removed.contains(line(edge));
        }
        // old2new maps each old edge index to its new index, or to NO_ID when the edge is deleted.
        const auto old2new = wireframe_builder_->delete_edges(to_delete);
        // Renumbering keeps the map's size equal to the edge count, because edges are only created
        // through the map. Later edges therefore still get the next free index. For example,
        // removing edge 0 of three maps {1,2} to 0 and {1,3} to 1. vertex_map_ is left as it is,
        // since no vertex is deleted.
        for (auto it = edge_map_.begin(); it != edge_map_.end();) {
            const auto new_edge = old2new[it->second];
            if (new_edge == NO_ID) {
                // The post-increment moves to the next entry before the erased one is gone.
                edge_map_.erase(it++);
            } else {
                it->second = new_edge;
                ++it;
            }
        }
    }

    Model& model() { return model_; }

private:
    static std::pair<index_t, index_t>
    key(const std::array<index_t, 2>& unique_vertices) {
        return std::minmax(unique_vertices[0], unique_vertices[1]);
    }

    std::optional<EdgeVertex> next_free_edge(index_t vertex) const {
        // Returns the first edge in the wireframe's order around the vertex that has no line.
        for (const auto& end : wireframe_->edges_around_vertex(vertex)) {
            if (line(end.edge_id) == unset_uuid()) {
                return end;
            }
        }
        return std::nullopt;
    }

    void create_line_mesh(const uuid& id, const std::vector<index_t>& chain,
                          bool starts_at_corner) {
        const auto& line = model_.line(id);
        const auto component = line.component_id();
        const auto closed = chain.front() == chain.back();
        // A loop through a corner keeps the repeated corner as a separate last line vertex, so
        // both ends register on the corner's unique vertex. A loop without a corner drops the
        // repeat and closes on vertex 0. For example, [0,1,2,0] from a corner gives 4 points, and
        // [0,1,2,3,0] without one also gives 4.
        const auto closed_without_corner = closed && !starts_at_corner;
        const auto nb_points = static_cast<index_t>(chain.size()) -
                               (closed_without_corner ? 1 : 0);
        auto mesh = builder_.line_mesh_builder(id);
        for (index_t k = 0; k < nb_points; ++k) {
            const auto vertex = chain[k];
            mesh->create_point(wireframe_->point(vertex));
            builder_.set_unique_vertex({component, k}, support(vertex));
            // When a chain holds a vertex twice within nb_points, the later index overwrites the
            // earlier. The corner of [0,1,2,0] records 3.
            line_vertex_->modify_value(
                vertex, [&id, k](LineVertices& entries) { entries[id] = k; });
        }
        const auto n = static_cast<index_t>(chain.size());
        // This creates n-2 edges, and the edge after the loop makes n-1. n is at least 2, because
        // build_line always pushes two vertices.
        for (index_t k = 0; k + 2 < n; ++k) {
            mesh->create_edge(k, k + 1);
        }
        mesh->create_edge(n - 2, closed_without_corner ? 0 : n - 1);

        // An open chain relates each corner end. A loop through a corner relates its single corner
        // once. A loop without a corner relates none.
        if (!closed) {
            for (const auto end : {chain.front(), chain.back()}) {
                if (const auto corner_id = corner(end)) {
                    builder_.add_corner_line_boundary_relationship(
                        model_.corner(*corner_id), line);
                }
            }
        } else if (starts_at_corner) {
            if (const auto corner_id = corner(chain.front())) {
                builder_.add_corner_line_boundary_relationship(
                    model_.corner(*corner_id), line);
            }
        }
    }

    Model& model_;
    ModelBuilder<Model> builder_;
    std::unique_ptr<EdgedCurve<dim>> wireframe_;
    std::unique_ptr<EdgedCurveBuilder<dim>> wireframe_builder_;
    std::shared_ptr<VariableAttribute<index_t>> vertex_id_;
    std::shared_ptr<SparseAttribute<uuid>> corner_uuid_;
    std::shared_ptr<VariableAttribute<LineVertices>> line_vertex_;
    std::shared_ptr<VariableAttribute<uuid>> line_uuid_;
    std::shared_ptr<VariableAttribute<index_t>> line_edge_;
    // Unique vertex to wireframe vertex. Entries are never removed.
    absl::flat_hash_map<index_t, index_t> vertex_map_;
    // Whether a unique vertex has a wireframe vertex (a key of vertex_map_).
    std::vector<bool> on_wireframe_;
    // Sorted unique-vertex pair to wireframe edge, renumbered on each removal.
    absl::flat_hash_map<std::pair<index_t, index_t>, index_t> edge_map_;
};

template <typename Model>
CornersLinesBuilder<Model>::CornersLinesBuilder(Model& model)
    : impl_(std::make_unique<Impl>(model)) {}

template <typename Model>
CornersLinesBuilder<Model>::~CornersLinesBuilder() = default;

template <typename Model>
void CornersLinesBuilder<Model>::build() {
    // The corner step must follow the wireframe step, and the line step must follow the corner
    // step, because each reads what the previous one made.
    build_wireframe_step();
    build_corners_step();
    build_lines_step();
}

template <typename Model>
void CornersLinesBuilder<Model>::build_corners_step() {
    impl_->build_corners(*this);
}

template <typename Model>
void CornersLinesBuilder<Model>::build_lines_step() {
    impl_->build_lines();
}

template <typename Model>
const EdgedCurve<CornersLinesBuilder<Model>::dim>&
CornersLinesBuilder<Model>::wireframe() const {
    return impl_->wireframe();
}

template <typename Model>
std::optional<index_t>
CornersLinesBuilder<Model>::wireframe_vertex_id(index_t unique_vertex) const {
    return impl_->wireframe_vertex(unique_vertex);
}

template <typename Model>
bool CornersLinesBuilder<Model>::on_wireframe(index_t unique_vertex) const {
    return impl_->on_wireframe(unique_vertex);
}

template <typename Model>
std::optional<index_t> CornersLinesBuilder<Model>::wireframe_edge_id(
    const std::array<index_t, 2>& unique_vertices) const {
    return impl_->wireframe_edge(unique_vertices);
}

template <typename Model>
index_t CornersLinesBuilder<Model>::support_mesh_vertex_id(
    index_t wireframe_vertex) const {
    return impl_->support(wireframe_vertex);
}

template <typename Model>
std::optional<uuid>
CornersLinesBuilder<Model>::corner_uuid(index_t wireframe_vertex) const {
    return impl_->corner(wireframe_vertex);
}

template <typename Model>
const uuid&
CornersLinesBuilder<Model>::line_uuid(index_t wireframe_edge) const {
    return impl_->line(wireframe_edge);
}

template <typename Model>
index_t CornersLinesBuilder<Model>::line_edge_id(index_t wireframe_edge) const {
    return impl_->line_edge(wireframe_edge);
}

template <typename Model>
index_t CornersLinesBuilder<Model>::line_vertex_id(index_t wireframe_vertex,
                                                   const uuid& line) const {
    return impl_->line_vertex(wireframe_vertex, line);
}

template <typename Model>
void CornersLinesBuilder<Model>::declare_corner(index_t wireframe_vertex,
                                                const uuid& corner) const {
    impl_->declare_corner(wireframe_vertex, corner);
}

template <typename Model>
void CornersLinesBuilder<Model>::undeclare_corner(
    index_t wireframe_vertex) const {
    // Writing unset_uuid() makes corner() report no corner again.
    impl_->declare_corner(wireframe_vertex, unset_uuid());
}

template <typename Model>
void CornersLinesBuilder<Model>::declare_line_edge(index_t wireframe_edge,
                                                   const uuid& line,
                                                   index_t line_edge) const {
    impl_->declare_line_edge(wireframe_edge, line, line_edge);
}

template <typename Model>
bool CornersLinesBuilder<Model>::add_corner(index_t wireframe_vertex) {
    return impl_->add_corner(wireframe_vertex);
}

template <typename Model>
std::pair<bool, index_t>
CornersLinesBuilder<Model>::find_or_create_vertex(index_t unique_vertex,
                                                  const Point<dim>& point) {
    return impl_->find_or_create_vertex(unique_vertex, point);
}

template <typename Model>
std::pair<bool, index_t>
CornersLinesBuilder<Model>::find_or_create_corner(index_t unique_vertex,
                                                  const Point<dim>& point) {
    // The vertex is found or created first. A corner is added only if the vertex has none.
    const auto vertex =
        impl_->find_or_create_vertex(unique_vertex, point).second;
    return {impl_->add_corner(vertex), vertex};
}

template <typename Model>
std::pair<bool, index_t> CornersLinesBuilder<Model>::find_or_create_edge(
    const std::array<index_t, 2>& unique_vertices,
    const std::array<Point<dim>, 2>& points) {
    return impl_->find_or_create_edge(unique_vertices, points);
}

template <typename Model>
void CornersLinesBuilder<Model>::remove_line_edges(const uuid& line) {
    impl_->remove_lines_edges({line});
}

template <typename Model>
void CornersLinesBuilder<Model>::remove_lines_edges(
    absl::Span<const uuid> lines) {
    impl_->remove_lines_edges(lines);
}

template <typename Model>
void CornersLinesBuilder<Model>::build_line(const BuildLineConfig& config) {
    impl_->build_line(config);
}

template class CornersLinesBuilder<Section>;
template class CornersLinesBuilder<BRep>;
} // namespace detail
} // namespace quarn
