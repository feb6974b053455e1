#pragma once

#include <quarn/model/detail/model_traits.h>
#include <quarn/model/model_export.h>

namespace quarn {
namespace detail {
// Creates the model boundaries of a model that has none: the candidates
// are the lines bounding exactly one surface (Section) or the surfaces
// bounding exactly one block (BRep); they are grouped by connection (lines
// sharing a corner, surfaces sharing a line) and each group becomes one
// model boundary, named "boundary_<k>" from 0, holding its candidates in
// range order. Groups come in the order of their first candidate. Does
// nothing when the model already has model boundaries or no candidate.
template <typename Model>
QUARN_MODEL_API void build_model_boundaries(Model& model,
                                            ModelBuilder<Model>& builder);
} // namespace detail
} // namespace quarn
