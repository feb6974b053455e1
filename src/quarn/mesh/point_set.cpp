/*
 * Defines 2D and 3D point sets and their builder, and registers OpenQuarnPointSet as their
 * implementation with the mesh factories. Meshes are created through MeshFactory by implementation
 * name, the default one unless given. The vertex hooks keep one point per vertex: new vertices get
 * points at the origin, and deletion renumbers the points that are kept.
 */
#include <quarn/mesh/point_set.h>

#include <quarn/mesh/detail/mesh_registration.h>
#include <quarn/mesh/detail/typed_clone.h>
#include <quarn/mesh/mesh_factory.h>
#include <quarn/mesh/point_set_builder.h>

namespace {
template <quarn::index_t dimension>
class OpenQuarnPointSet final : public quarn::PointSet<dimension> {
public:
    // The dimension is part of the name, so the 2D and 3D implementations register under distinct
    // names.
    static quarn::MeshImpl impl_name_static() {
        return quarn::MeshImpl{
            quarn::concat("OpenQuarnPointSet", dimension, "D")};
    }

    quarn::MeshImpl impl_name() const override { return impl_name_static(); }

    std::unique_ptr<quarn::VertexSet> clone_vertex_set() const override {
        // Making the concrete type lets the clone keep this implementation; copy_point_set then
        // fills its vertices and points.
        auto clone = std::make_unique<OpenQuarnPointSet>();
        clone->copy_point_set(*this);
        return clone;
    }
};

} // namespace

namespace quarn {
template <index_t dimension>
std::unique_ptr<PointSet<dimension>> PointSet<dimension>::create() {
    return create(MeshFactory::default_impl(type_name_static()));
}

template <index_t dimension>
std::unique_ptr<PointSet<dimension>>
PointSet<dimension>::create(const MeshImpl& impl) {
    return MeshFactory::create_mesh<PointSet>(impl);
}

template <index_t dimension>
MeshType PointSet<dimension>::type_name_static() {
    return MeshType{concat("PointSet", dimension, "D")};
}

template <index_t dimension>
std::unique_ptr<PointSet<dimension>> PointSet<dimension>::clone() const {
    // The clone comes back as a VertexSet, and typed_clone turns it into a PointSet.
    return detail::typed_clone<PointSet>(clone_vertex_set());
}

template <index_t dimension>
void PointSet<dimension>::copy_point_set(const PointSet& other) {
    // Points are copied apart from the vertex data because they are stored in the MeshPoints base.
    copy_vertex_set(other);
    this->copy_points(other);
}

template <index_t dimension>
void PointSet<dimension>::on_vertices_created(index_t count) {
    this->append_points(count);
}

template <index_t dimension>
void PointSet<dimension>::on_vertices_deleted(
    const std::vector<bool>& /*to_delete*/,
    const std::vector<index_t>& old2new) {
    // to_delete is not used here: old2new alone says which points stay and where they go.
    this->renumber_points(old2new);
}

template <index_t dimension>
std::unique_ptr<PointSetBuilder<dimension>>
PointSetBuilder<dimension>::create(PointSet<dimension>& mesh) {
    return MeshBuilderFactory::create_builder<PointSetBuilder>(mesh);
}

template <index_t dimension>
PointSetBuilder<dimension>::PointSetBuilder(PointSet<dimension>& mesh)
    : VertexSetBuilder(mesh), MeshPointsBuilder<dimension>(mesh, *this) {}

template <index_t dimension>
std::vector<index_t> PointSetBuilder<dimension>::delete_vertices(
    const std::vector<bool>& to_delete) {
    return remove_vertices(to_delete);
}

namespace detail {
void register_point_sets() {
    register_mesh_implementation<PointSet<2>, OpenQuarnPointSet<2>,
                                 PointSetBuilder<2>>();
    register_mesh_implementation<PointSet<3>, OpenQuarnPointSet<3>,
                                 PointSetBuilder<3>>();
}
} // namespace detail

template class PointSet<2>;
template class PointSet<3>;
template class PointSetBuilder<2>;
template class PointSetBuilder<3>;
} // namespace quarn
