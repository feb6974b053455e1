#pragma once

#include <quarn/conversion/common/model_mappings.h>
#include <quarn/conversion/conversion_export.h>
#include <quarn/model/detail/model_traits.h>

namespace quarn {
namespace internal {
class InitialComponents;

// Replaces every corner whose mesh has several vertices by one corner per
// vertex, each with the split corner's name, active flag, vertex
// attributes, embeddings, incident lines and collections, its vertex on
// the same unique vertex; the split corner is removed and mapped to the
// new ones (components, corner elements and vertices). A corner without
// vertex is removed, with a warning, and listed under "Corner" in
// `removed_components`. Corners with one vertex are left alone.
// Instantiated for Section and BRep.
template <typename Model>
QUARN_CONVERSION_API void
check_and_split_corners(const Model& model, ModelBuilder<Model>& builder,
                        typename TypedModelMappings<Model>::type& mappings,
                        const InitialComponents& initial);
} // namespace internal
} // namespace quarn
