#pragma once

#include <quarn/conversion/conversion_export.h>
#include <quarn/geometry/nn_search.h>
#include <quarn/model/detail/model_traits.h>

namespace quarn {
namespace internal {
// Moves every corner, line and surface mesh vertex onto the point of its
// unique vertex: the point of the first corner, line or surface mesh
// vertex in the unique vertex's list (block vertices are passed over and
// never moved). Each move larger than GLOBAL_EPSILON logs one warning
// "[ModelBuilderFromUniqueVertices::set_model_unique_vertex_point] Unique
// vertex <u> has cmv <cmv> at location [<old>] which is different from
// reference [<reference>], they will be colocalized on reference.";
// smaller moves are silent. Instantiated for Section and BRep.
template <typename Model>
QUARN_CONVERSION_API void
colocalize_unique_vertices_cmvs(const Model& model,
                                ModelBuilder<Model>& builder);

// Returns a search over one point per unique vertex that has a component
// mesh vertex: the point of its first one (block vertices included).
// Unique vertices without component mesh vertex are left out, so the
// search's indices are not unique vertices. Instantiated for Section and
// BRep.
template <typename Model>
QUARN_CONVERSION_API NNSearch<Model::dim>
compute_unique_vertices_nnsearch(const Model& model);
} // namespace internal
} // namespace quarn
