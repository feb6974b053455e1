#pragma once

#include <quarn/model/component.h>

namespace quarn {
// A part of the model's outer boundary: a group of lines (Section) or
// surfaces (BRep), its items.
template <index_t dimension>
class ModelBoundary final : public Component<dimension> {
public:
    explicit ModelBoundary(const uuid& id) : Component<dimension>(id) {}

    // Returns "ModelBoundary".
    static ComponentType component_type_static() {
        return ComponentType{"ModelBoundary"};
    }

    ComponentType component_type() const override {
        return component_type_static();
    }
};
} // namespace quarn
