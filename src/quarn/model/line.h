#pragma once

#include <quarn/mesh/edged_curve.h>
#include <quarn/model/component.h>

namespace quarn {
// A curve of the model's topology; its mesh is an edged curve.
template <index_t dimension>
class Line final : public MeshComponent<dimension, EdgedCurve<dimension>> {
public:
    using Mesh = EdgedCurve<dimension>;

    Line(const uuid& id, std::unique_ptr<Mesh> mesh)
        : MeshComponent<dimension, Mesh>(id, std::move(mesh)) {}

    // Returns "Line".
    static ComponentType component_type_static() {
        return ComponentType{"Line"};
    }

    ComponentType component_type() const override {
        return component_type_static();
    }
};
} // namespace quarn
