#pragma once

#include <optional>
#include <vector>

#include <quarn/basic/uuid.h>
#include <quarn/conversion/conversion_export.h>
#include <quarn/model/detail/model_traits.h>

namespace quarn {
namespace internal {
// Gathers the candidates (lines of a Section, surfaces of a BRep) that
// bound exactly one component and belong to no model boundary into a new
// model boundary named "new_model_boundary", in model order, and returns
// its identifier; returns nothing and changes nothing when there is no such
// candidate.
template <typename Model>
QUARN_CONVERSION_API std::optional<uuid>
build_new_model_boundary(const Model& model, ModelBuilder<Model>& builder);

// Takes out of every model boundary the items that do not bound exactly
// one component, then removes the model boundaries left without items and
// returns their identifiers, in model order.
template <typename Model>
QUARN_CONVERSION_API std::vector<uuid>
remove_obsolete_model_boundaries(const Model& model,
                                 ModelBuilder<Model>& builder);
} // namespace internal
} // namespace quarn
