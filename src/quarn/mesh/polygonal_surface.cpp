/*
 * Defines creation, naming and cloning for polygonal surfaces and their builders, and instantiates
 * both for dimensions 2 and 3. Meshes are made by MeshFactory from an implementation name, and
 * create() first asks the factory for the default implementation of the type name. Cloning asks
 * the concrete mesh for a copy through clone_vertex_set and converts it back with typed_clone.
 */
#include <quarn/mesh/polygonal_surface.h>

#include <quarn/mesh/detail/typed_clone.h>
#include <quarn/mesh/mesh_factory.h>
#include <quarn/mesh/polygonal_surface_builder.h>

namespace quarn {
template <index_t dimension>
std::unique_ptr<PolygonalSurface<dimension>>
PolygonalSurface<dimension>::create() {
    return create(MeshFactory::default_impl(type_name_static()));
}

template <index_t dimension>
std::unique_ptr<PolygonalSurface<dimension>>
PolygonalSurface<dimension>::create(const MeshImpl& impl) {
    return MeshFactory::create_mesh<PolygonalSurface>(impl);
}

template <index_t dimension>
MeshType PolygonalSurface<dimension>::type_name_static() {
    // For dimension 3 this yields "PolygonalSurface3D", the key that create() passes to
    // default_impl.
    return MeshType{concat("PolygonalSurface", dimension, "D")};
}

template <index_t dimension>
std::unique_ptr<PolygonalSurface<dimension>>
PolygonalSurface<dimension>::clone() const {
    return detail::typed_clone<PolygonalSurface>(this->clone_vertex_set());
}

template <index_t dimension>
std::unique_ptr<PolygonalSurfaceBuilder<dimension>>
PolygonalSurfaceBuilder<dimension>::create(PolygonalSurface<dimension>& mesh) {
    return MeshBuilderFactory::create_builder<PolygonalSurfaceBuilder>(mesh);
}

template <index_t dimension>
PolygonalSurfaceBuilder<dimension>::PolygonalSurfaceBuilder(
    PolygonalSurface<dimension>& mesh)
    : SurfaceMeshBuilder<dimension>(mesh) {}

// Only dimensions 2 and 3 are instantiated, so any other dimension fails to link.
template class PolygonalSurface<2>;
template class PolygonalSurface<3>;
template class PolygonalSurfaceBuilder<2>;
template class PolygonalSurfaceBuilder<3>;
} // namespace quarn
