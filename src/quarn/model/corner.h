#pragma once

#include <quarn/mesh/point_set.h>
#include <quarn/model/component.h>

namespace quarn {
// A point of the model's topology; its mesh is a point set, normally of
// one vertex.
template <index_t dimension>
class Corner final : public MeshComponent<dimension, PointSet<dimension>> {
public:
    using Mesh = PointSet<dimension>;

    Corner(const uuid& id, std::unique_ptr<Mesh> mesh)
        : MeshComponent<dimension, Mesh>(id, std::move(mesh)) {}

    // Returns "Corner".
    static ComponentType component_type_static() {
        return ComponentType{"Corner"};
    }

    ComponentType component_type() const override {
        return component_type_static();
    }
};
} // namespace quarn
