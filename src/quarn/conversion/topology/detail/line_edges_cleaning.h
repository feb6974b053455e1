#pragma once

#include <quarn/conversion/common/model_mappings.h>
#include <quarn/conversion/conversion_export.h>
#include <quarn/model/detail/model_traits.h>

namespace quarn {
namespace internal {
class InitialComponents;

// Cleans every line mesh, judging by unique vertex (mesh vertices welded
// onto one unique vertex count as one):
// - deletes the degenerate edges, whose two ends share a unique vertex;
// - deletes every edge joining the same two unique vertices as an earlier
//   edge of the line, and maps it to that earlier edge;
// - deletes the vertices left without edge, each mapped to a kept vertex
//   of the line on its unique vertex when there is one;
// - removes the lines left without edge, logging a warning and listing
//   them under "Line" in `removed_components`.
// Renumbered edges and vertices are recorded in the line parts of
// `mesh_elements` and `mesh_vertices`. Instantiated for Section and BRep.
template <typename Model>
QUARN_CONVERSION_API void
clean_line_edges(const Model& model, ModelBuilder<Model>& builder,
                 typename TypedModelMappings<Model>::type& mappings,
                 const InitialComponents& initial);
} // namespace internal
} // namespace quarn
