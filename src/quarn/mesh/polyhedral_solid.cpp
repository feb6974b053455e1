/*
 * Provides the concrete polyhedral solid implementation OpenQuarnPolyhedralSolid and registers it,
 * together with its builder, for dimension 3. The public PolyhedralSolid and
 * PolyhedralSolidBuilder entry points look meshes and builders up by implementation key in
 * MeshFactory and MeshBuilderFactory. They therefore reach this class only through the
 * registration done in register_polyhedral_solids.
 */
#include <quarn/mesh/polyhedral_solid.h>

#include <quarn/mesh/detail/solid_registration.h>
#include <quarn/mesh/detail/typed_clone.h>
#include <quarn/mesh/mesh_factory.h>
#include <quarn/mesh/polyhedral_solid_builder.h>

namespace {
// Declared final inside an anonymous namespace, so other code can obtain it only through the
// factories.
template <quarn::index_t dimension>
class OpenQuarnPolyhedralSolid final
    : public quarn::PolyhedralSolid<dimension> {
public:
    // For dimension 3 this yields "OpenQuarnPolyhedralSolid3D", the key under which the class is
    // registered.
    static quarn::MeshImpl impl_name_static() {
        return quarn::MeshImpl{
            quarn::concat("OpenQuarnPolyhedralSolid", dimension, "D")};
    }

    quarn::MeshImpl impl_name() const override { return impl_name_static(); }

    // The clone is a fresh object of this same concrete type filled by copy_solid_mesh, so it
    // keeps this impl_name. PolyhedralSolid::clone relies on that when it converts the result back
    // to the solid type.
    std::unique_ptr<quarn::VertexSet> clone_vertex_set() const override {
        auto clone = std::make_unique<OpenQuarnPolyhedralSolid>();
        clone->copy_solid_mesh(*this);
        return clone;
    }
};
} // namespace

namespace quarn {
template <index_t dimension>
std::unique_ptr<PolyhedralSolid<dimension>>
PolyhedralSolid<dimension>::create() {
    return create(MeshFactory::default_impl(type_name_static()));
}

template <index_t dimension>
std::unique_ptr<PolyhedralSolid<dimension>>
PolyhedralSolid<dimension>::create(const MeshImpl& impl) {
    return MeshFactory::create_mesh<PolyhedralSolid>(impl);
}

template <index_t dimension>
MeshType PolyhedralSolid<dimension>::type_name_static() {
    return MeshType{concat("PolyhedralSolid", dimension, "D")};
}

template <index_t dimension>
std::unique_ptr<PolyhedralSolid<dimension>>
PolyhedralSolid<dimension>::clone() const {
    return detail::typed_clone<PolyhedralSolid>(this->clone_vertex_set());
}

template <index_t dimension>
std::unique_ptr<PolyhedralSolidBuilder<dimension>>
PolyhedralSolidBuilder<dimension>::create(PolyhedralSolid<dimension>& mesh) {
    return MeshBuilderFactory::create_builder<PolyhedralSolidBuilder>(mesh);
}

template <index_t dimension>
PolyhedralSolidBuilder<dimension>::PolyhedralSolidBuilder(
    PolyhedralSolid<dimension>& mesh)
    : SolidMeshBuilder<dimension>(mesh) {}

namespace detail {
// Registers dimension 3 only, matching the explicit instantiations below.
void register_polyhedral_solids() {
    register_mesh_implementation<PolyhedralSolid<3>,
                                 OpenQuarnPolyhedralSolid<3>,
                                 PolyhedralSolidBuilder<3>>();
}
} // namespace detail

template class PolyhedralSolid<3>;
template class PolyhedralSolidBuilder<3>;
} // namespace quarn
