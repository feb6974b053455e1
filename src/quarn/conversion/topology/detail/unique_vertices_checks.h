#pragma once

#include <quarn/conversion/conversion_export.h>

namespace quarn {
class BRep;

namespace internal {
// Throws QuarnConversionModelException (kind 0) when `model` has no unique
// vertex ("[ModelBuilderFromUniqueVertices::check_unique_vertices] No
// unique vertices in input model") or when a corner, line or surface mesh
// vertex has none ("... Missing unique vertex for corner", "for line",
// "for surface", with the vertex's point as data). Block meshes are not
// examined. Instantiated for Section and BRep.
template <typename Model>
QUARN_CONVERSION_API void check_unique_vertices(const Model& model);

// Throws QuarnConversionModelException (kind 0) when a block has no
// boundary surface, or a surface has several embedding blocks or more than
// two incident blocks.
QUARN_CONVERSION_API void check_block_relations(const BRep& model);

// Tells whether every surface mesh of `model` is a triangulated surface
// (true without surfaces). Instantiated for Section and BRep.
template <typename Model>
QUARN_CONVERSION_API bool is_model_simplicial(const Model& model);
} // namespace internal
} // namespace quarn
