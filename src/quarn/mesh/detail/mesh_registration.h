#pragma once

#include <memory>

#include <quarn/mesh/mesh_factory.h>
#include <quarn/mesh/vertex_set_builder.h>

namespace quarn {
namespace detail {
// Register the implementations and builders of each mesh kind with the
// factories; called once by the mesh library's initialisation.
void register_point_sets();
void register_graphs();
void register_edged_curves();
void register_surface_meshes();
void register_solid_meshes();

// Registers implementation Mesh, under Mesh::impl_name_static(), as the
// default of the type of Kind, with Builder as its builder.
template <typename Kind, typename Mesh, typename Builder>
void register_mesh_implementation() {
    MeshFactory::register_mesh(
        Kind::type_name_static(), Mesh::impl_name_static(),
        []() -> std::unique_ptr<VertexSet> { return std::make_unique<Mesh>(); },
        true);
    MeshBuilderFactory::register_builder(
        Mesh::impl_name_static(),
        [](VertexSet& mesh) -> std::unique_ptr<VertexSetBuilder> {
            return std::make_unique<Builder>(static_cast<Mesh&>(mesh));
        });
}
} // namespace detail
} // namespace quarn
