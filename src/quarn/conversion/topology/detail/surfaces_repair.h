#pragma once

#include <quarn/conversion/common/model_mappings.h>
#include <quarn/conversion/conversion_export.h>
#include <quarn/model/detail/model_traits.h>

namespace quarn {
namespace internal {
class InitialComponents;

// Repairs every surface mesh of `model`, in model order, judging polygons
// by unique vertex (mesh vertices welded onto one unique vertex count as
// one):
// - a polygon repeating a unique vertex is deleted; when it keeps at least
//   three distinct unique vertices it is replaced by the polygon of their
//   first mesh vertices, in order (so (3, 3, 5, 7) becomes (3, 5, 7));
// - a polygon on the same unique vertices as an earlier one, in the same
//   cyclic order in either direction, is deleted and mapped to it;
// - a surface left without polygon is removed, with a warning, and listed
//   under "Surface" in `removed_components`;
// - vertices left without polygon are deleted, each mapped to a kept
//   vertex of the surface on its unique vertex when there is one;
// - adjacencies are recomputed from the mesh vertices, polygons are
//   oriented
//   consistently (an unorientable surface logs the warning
//   "[ModelBuilderFromUniqueVertices::repair_surfaces] Unorientable
//   surface detected (<name or id> <id>)." and is left as it is), and
//   non-manifold vertices get one copy per extra fan.
// Replaced, deleted and renumbered polygons and vertices and the vertex
// copies are recorded in the surface parts of `mesh_elements` and
// `mesh_vertices`. Instantiated for Section and BRep.
template <typename Model>
QUARN_CONVERSION_API void
repair_surfaces(Model& model, ModelBuilder<Model>& builder,
                typename TypedModelMappings<Model>::type& mappings,
                const InitialComponents& initial);
} // namespace internal
} // namespace quarn
