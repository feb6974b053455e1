#pragma once

#include <quarn/mesh/solid_mesh.h>
#include <quarn/model/component.h>

namespace quarn {
// A volume of the model's topology; its mesh is a solid mesh of any
// implementation.
template <index_t dimension>
class Block final : public MeshComponent<dimension, SolidMesh<dimension>> {
public:
    using Mesh = SolidMesh<dimension>;

    Block(const uuid& id, std::unique_ptr<Mesh> mesh)
        : MeshComponent<dimension, Mesh>(id, std::move(mesh)) {}

    // Returns "Block".
    static ComponentType component_type_static() {
        return ComponentType{"Block"};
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
