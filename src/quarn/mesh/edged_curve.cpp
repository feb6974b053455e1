/*
 * Implements EdgedCurve and its builder for 2 and 3 dimensions: a Graph whose vertices also carry
 * points through MeshPoints. The graph's vertex hooks are overridden so that creating or deleting
 * vertices also appends or renumbers points, keeping one point per vertex. Curves are created
 * through MeshFactory by implementation name, and OpenQuarnEdgedCurve is registered here with
 * EdgedCurveBuilder. Edge geometry reads an edge's two end vertices and their points.
 */
#include <quarn/mesh/edged_curve.h>

#include <algorithm>
#include <cmath>

#include <quarn/geometry/distance.h>
#include <quarn/geometry/mensuration.h>
#include <quarn/mesh/detail/mesh_registration.h>
#include <quarn/mesh/detail/typed_clone.h>
#include <quarn/mesh/edged_curve_builder.h>
#include <quarn/mesh/mesh_factory.h>

namespace {
template <quarn::index_t dimension>
class OpenQuarnEdgedCurve final : public quarn::EdgedCurve<dimension> {
public:
    // Gives "OpenQuarnEdgedCurve3D" for dimension 3 and "OpenQuarnEdgedCurve2D" for dimension 2.
    static quarn::MeshImpl impl_name_static() {
        return quarn::MeshImpl{
            quarn::concat("OpenQuarnEdgedCurve", dimension, "D")};
    }

    quarn::MeshImpl impl_name() const override { return impl_name_static(); }

    std::unique_ptr<quarn::VertexSet> clone_vertex_set() const override {
        // Clones into its own type, which the static_cast in typed_clone, used by clone(), relies
        // on.
        auto clone = std::make_unique<OpenQuarnEdgedCurve>();
        clone->copy_edged_curve(*this);
        return clone;
    }
};

} // namespace

namespace quarn {
template <index_t dimension>
std::unique_ptr<EdgedCurve<dimension>> EdgedCurve<dimension>::create() {
    return create(MeshFactory::default_impl(type_name_static()));
}

template <index_t dimension>
std::unique_ptr<EdgedCurve<dimension>>
EdgedCurve<dimension>::create(const MeshImpl& impl) {
    return MeshFactory::create_mesh<EdgedCurve>(impl);
}

template <index_t dimension>
MeshType EdgedCurve<dimension>::type_name_static() {
    return MeshType{concat("EdgedCurve", dimension, "D")};
}

template <index_t dimension>
std::unique_ptr<EdgedCurve<dimension>> EdgedCurve<dimension>::clone() const {
    return detail::typed_clone<EdgedCurve>(clone_vertex_set());
}

template <index_t dimension>
Point<dimension> EdgedCurve<dimension>::edge_barycenter(index_t edge) const {
    const auto& vertices = edge_vertices(edge);
    // Mean of the two end points: ends (0,0,0) and (2,0,0) give (1,0,0).
    return (this->point(vertices[0]) + this->point(vertices[1])) * 0.5;
}

template <index_t dimension>
double EdgedCurve<dimension>::edge_length(index_t edge) const {
    const auto& vertices = edge_vertices(edge);
    return point_point_distance(this->point(vertices[0]),
                                this->point(vertices[1]));
}

template <index_t dimension>
bool EdgedCurve<dimension>::is_edge_degenerated(index_t edge) const {
    const auto& vertices = edge_vertices(edge);
    // Largest absolute coordinate over both ends, the scale the length is judged against: for ends
    // (2,0,0) and (2,0,1e-15) it is 2, against a length of 1e-15.
    double magnitude = 0.;
    for (const auto vertex : vertices) {
        for (index_t axis = 0; axis < dimension; ++axis) {
            magnitude =
                std::max(magnitude, std::fabs(this->point(vertex).value(axis)));
        }
    }
    return is_negligible_length(edge_length(edge), magnitude);
}

template <index_t dimension>
void EdgedCurve<dimension>::copy_edged_curve(const EdgedCurve& other) {
    // The graph part is copied first, then the points.
    copy_graph(other);
    this->copy_points(other);
}

template <index_t dimension>
void EdgedCurve<dimension>::on_vertices_created(index_t count) {
    // Graph first adds an empty edge list per new vertex, then one point per new vertex is
    // appended, so vertex and point indices stay equal.
    Graph::on_vertices_created(count);
    this->append_points(count);
}

template <index_t dimension>
void EdgedCurve<dimension>::on_vertices_deleted(
    const std::vector<bool>& to_delete, const std::vector<index_t>& old2new) {
    Graph::on_vertices_deleted(to_delete, old2new);
    // Points are compacted with the same old2new map as the graph, so each kept vertex keeps its
    // point.
    this->renumber_points(old2new);
}

template <index_t dimension>
std::unique_ptr<EdgedCurveBuilder<dimension>>
EdgedCurveBuilder<dimension>::create(EdgedCurve<dimension>& mesh) {
    return MeshBuilderFactory::create_builder<EdgedCurveBuilder>(mesh);
}

template <index_t dimension>
EdgedCurveBuilder<dimension>::EdgedCurveBuilder(EdgedCurve<dimension>& mesh)
    : GraphBuilder(mesh), MeshPointsBuilder<dimension>(mesh, *this) {}

namespace detail {
void register_edged_curves() {
    register_mesh_implementation<EdgedCurve<2>, OpenQuarnEdgedCurve<2>,
                                 EdgedCurveBuilder<2>>();
    register_mesh_implementation<EdgedCurve<3>, OpenQuarnEdgedCurve<3>,
                                 EdgedCurveBuilder<3>>();
}
} // namespace detail

// Only these two dimensions are instantiated, matching the two registered implementations.
template class EdgedCurve<2>;
template class EdgedCurve<3>;
template class EdgedCurveBuilder<2>;
template class EdgedCurveBuilder<3>;
} // namespace quarn
