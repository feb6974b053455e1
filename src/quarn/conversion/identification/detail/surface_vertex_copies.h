#pragma once

#include <quarn/basic/generic_mapping.h>
#include <quarn/basic/mesh_element.h>

namespace quarn {
namespace internal {
// Records that a surface mesh vertex was copied, the vertex itself staying
// in place (a cut along a line, a non-manifold vertex split): every input
// of `source` gains `copy` and keeps `source`. A source without any entry
// whose surface is initial is an untouched initial vertex: it maps to
// itself and to the copy. Otherwise no input reaches the source, and
// nothing is recorded.
void map_surface_vertex_copy(GenericMapping<MeshVertex>& mapping,
                             const MeshVertex& source, const MeshVertex& copy,
                             bool source_is_initial);
} // namespace internal
} // namespace quarn
