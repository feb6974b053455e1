#pragma once

#include <quarn/basic/component_id.h>
#include <quarn/basic/uuid.h>
#include <quarn/model/model_export.h>

namespace quarn {
// The kinds of model components, for code that dispatches on the
// ComponentType of a component identifier or a mapping.
enum class ComponentKind {
    corner,
    line,
    surface,
    block,
    model_boundary,
    corner_collection,
    line_collection,
    surface_collection,
    // A type name no model component has.
    unknown
};

// Returns the kind of a component type, as named by the component classes
// ("Corner", "Line", "Surface", "Block", "ModelBoundary" and the three
// collections); ComponentKind::unknown for any other name. A few string
// comparisons.
QUARN_MODEL_API ComponentKind component_kind(const ComponentType& type);

// Tells whether `model` (a Section, a BRep or any model with the has_*
// queries of its component kinds) holds a component of `type` with the
// uuid `id`; false for an unknown type or a kind the model has not (a
// block in 2D). One hash lookup.
template <typename Model>
bool has_component(const Model& model, const ComponentType& type,
                   const uuid& id) {
    switch (component_kind(type)) {
    case ComponentKind::corner:
        return model.has_corner(id);
    case ComponentKind::line:
        return model.has_line(id);
    case ComponentKind::surface:
        return model.has_surface(id);
    case ComponentKind::block:
        if constexpr (Model::dim == 3) {
            return model.has_block(id);
        } else {
            return false;
        }
    case ComponentKind::model_boundary:
        return model.has_model_boundary(id);
    case ComponentKind::corner_collection:
        return model.has_corner_collection(id);
    case ComponentKind::line_collection:
        return model.has_line_collection(id);
    case ComponentKind::surface_collection:
        return model.has_surface_collection(id);
    case ComponentKind::unknown:
        break;
    }
    return false;
}
} // namespace quarn
