#pragma once

#include <quarn/conversion/common/model_mappings.h>
#include <quarn/conversion/conversion_export.h>
#include <quarn/model/detail/model_traits.h>

namespace quarn {
namespace internal {
// Makes inactive the components listed in `added` that hang on inactive
// ones, visiting components in model order: a line bounding or inside an
// inactive surface, then a corner bounding an inactive line (those just
// deactivated count) or inside an inactive surface; for a BRep, then a
// surface, a line, a corner inside an inactive block. Instantiated for
// Section and BRep.
template <typename Model>
QUARN_CONVERSION_API void
deactivate_added_components(const Model& model, ModelBuilder<Model>& builder,
                            const ComponentsPerType& added);
} // namespace internal
} // namespace quarn
