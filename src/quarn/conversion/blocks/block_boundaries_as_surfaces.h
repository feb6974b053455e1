#pragma once

#include <quarn/conversion/conversion_export.h>

namespace quarn {
class BRep;
class BRepBuilder;

namespace internal {
// Adds, for each block in model order whose mesh has border facets that no
// surface polygon covers, one new surface made of those facets (each once,
// vertices shared through the unique vertices and registered on them,
// orientations made consistent): a triangulated surface for a tetrahedral
// block mesh, a polygonal surface otherwise. A block whose border is
// already covered gets no surface.
QUARN_CONVERSION_API void
add_block_boundaries_as_surfaces_in_model(const BRep& model,
                                          BRepBuilder& builder);
} // namespace internal
} // namespace quarn
