#pragma once

#include <quarn/conversion/conversion_export.h>
#include <quarn/model/component.h>
#include <quarn/model/detail/model_traits.h>

namespace quarn {
namespace internal {
// Gives `new_component` the upward relations of `old_component`: the
// components it is internal to, those it bounds and the collections (model
// boundaries included) it is an item of, each unless already there. The
// old component keeps its relations, and its own boundaries and internal
// components are not moved: callers rebuild those.
template <typename Model>
QUARN_CONVERSION_API void
transfer_relationships(const Model& model, ModelBuilder<Model>& builder,
                       const Component<Model::dim>& old_component,
                       const Component<Model::dim>& new_component);
} // namespace internal
} // namespace quarn
