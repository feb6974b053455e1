#pragma once

#include <quarn/mesh/surface_mesh.h>
#include <quarn/model/component.h>

namespace quarn {
// A surface of the model's topology; its mesh is a surface mesh of any
// implementation.
template <index_t dimension>
class Surface final : public MeshComponent<dimension, SurfaceMesh<dimension>> {
public:
    using Mesh = SurfaceMesh<dimension>;

    Surface(const uuid& id, std::unique_ptr<Mesh> mesh)
        : MeshComponent<dimension, Mesh>(id, std::move(mesh)) {}

    // Returns "Surface".
    static ComponentType component_type_static() {
        return ComponentType{"Surface"};
    }

    ComponentType component_type() const override {
        return component_type_static();
    }

    // Returns the mesh (same as mesh()).
    const Mesh& get_mesh() const { return this->mesh(); }

    // Returns the mesh for edition (same as modifiable_mesh()).
    Mesh& get_modifiable_mesh() { return this->modifiable_mesh(); }
};
} // namespace quarn
