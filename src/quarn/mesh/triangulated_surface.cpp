/*
 * Defines the creation, type name and cloning of TriangulatedSurface and the creation and
 * construction of its builder, then instantiates all of them for 2 and 3 dimensions.
 */
#include <quarn/mesh/triangulated_surface.h>

#include <quarn/mesh/detail/typed_clone.h>
#include <quarn/mesh/mesh_factory.h>
#include <quarn/mesh/triangulated_surface_builder.h>

namespace quarn {
template <index_t dimension>
std::unique_ptr<TriangulatedSurface<dimension>>
TriangulatedSurface<dimension>::create() {
    // Looks up the implementation the factory registers as default for this type name, then builds
    // through the overload taking an implementation.
    return create(MeshFactory::default_impl(type_name_static()));
}

template <index_t dimension>
std::unique_ptr<TriangulatedSurface<dimension>>
TriangulatedSurface<dimension>::create(const MeshImpl& impl) {
    return MeshFactory::create_mesh<TriangulatedSurface>(impl);
}

template <index_t dimension>
MeshType TriangulatedSurface<dimension>::type_name_static() {
    // For dimension 3 this gives "TriangulatedSurface3D", the key used for the default
    // implementation lookup.
    return MeshType{concat("TriangulatedSurface", dimension, "D")};
}

template <index_t dimension>
std::unique_ptr<TriangulatedSurface<dimension>>
TriangulatedSurface<dimension>::clone() const {
    // clone_vertex_set copies the mesh, and typed_clone hands it back as a TriangulatedSurface.
    return detail::typed_clone<TriangulatedSurface>(this->clone_vertex_set());
}

template <index_t dimension>
std::unique_ptr<TriangulatedSurfaceBuilder<dimension>>
TriangulatedSurfaceBuilder<dimension>::create(
    TriangulatedSurface<dimension>& mesh) {
    return MeshBuilderFactory::create_builder<TriangulatedSurfaceBuilder>(mesh);
}

template <index_t dimension>
TriangulatedSurfaceBuilder<dimension>::TriangulatedSurfaceBuilder(
    TriangulatedSurface<dimension>& mesh)
    : SurfaceMeshBuilder<dimension>(mesh) {}

// Only these four instantiations exist, so other dimensions do not link.
template class TriangulatedSurface<2>;
template class TriangulatedSurface<3>;
template class TriangulatedSurfaceBuilder<2>;
template class TriangulatedSurfaceBuilder<3>;
} // namespace quarn
