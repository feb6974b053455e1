#pragma once

#include <quarn/basic/component_id.h>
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
} // namespace quarn
