#pragma once

#include <optional>

#include <quarn/basic/index.h>
#include <quarn/mesh/mesh_export.h>

namespace quarn {
template <index_t dimension>
class SurfaceMesh;

// Returns the first polygon of `mesh` that keeps
// convert_surface_mesh_into_triangulated_surface from making a copy: one
// repeating a vertex (a triangle included), or one of more than 3 vertices
// whose area is below GLOBAL_EPSILON or on which ear clipping fails, as on
// most polygons crossing themselves. Empty when the copy can be made (a
// TriangulatedSurface always can: it is cloned). Meant to name the culprit
// once a copy was refused: it triangulates every polygon again. Throws as
// the conversion does when an adjacency record names an edge that does
// not join the same two vertices.
template <index_t dimension>
QUARN_MESH_API std::optional<index_t>
untriangulable_polygon(const SurfaceMesh<dimension>& mesh);
} // namespace quarn
