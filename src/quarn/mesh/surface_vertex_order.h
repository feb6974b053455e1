#pragma once

#include <vector>

#include <absl/types/span.h>

#include <quarn/basic/index.h>
#include <quarn/mesh/mesh_export.h>

namespace quarn {
template <index_t dimension>
class SurfaceMesh;

// Returns, for every vertex of `mesh`, a new index that numbers the
// vertices in the order the polygons first use them (polygon by polygon,
// local vertex by local vertex); vertices no polygon uses come last, in
// their order. On polygons in spatial order, this puts the vertices in
// spatial order too. Linear time.
template <index_t dimension>
QUARN_MESH_API std::vector<index_t>
vertex_order_by_first_use(const SurfaceMesh<dimension>& mesh);

// The same for the polygons once moved by `polygon_old2new`, a permutation
// of the polygons (unchecked), without moving them: the vertices can then
// be renumbered before the polygons move.
template <index_t dimension>
QUARN_MESH_API std::vector<index_t>
vertex_order_by_first_use(const SurfaceMesh<dimension>& mesh,
                          const std::vector<index_t>& polygon_old2new);

// Returns, for every vertex of `mesh`, a new index that sorts the vertices
// by rank (`ranks[v]` for vertex v; NO_ID ranks last), vertices of one
// rank keeping their relative order. With the ranks that ordered the
// polygons (polygon_order_by_vertex_rank), the vertices follow the
// polygons without reading them: linear time by a counting sort. Throws
// OpenQuarnMeshException (kind 0) when `ranks` does not give one rank per
// vertex.
template <index_t dimension>
QUARN_MESH_API std::vector<index_t>
vertex_order_by_rank(const SurfaceMesh<dimension>& mesh,
                     absl::Span<const index_t> ranks);

// Tells whether the vertices of each polygon mostly have close indices:
// false when over a quarter of the polygons have two vertices whose
// indices differ by more than a sixteenth of the vertex count (and more
// than 1 024), as when vertices are numbered at random. On large meshes,
// 8 192 polygons evenly spread are examined. Linear in the examined
// polygons.
template <index_t dimension>
QUARN_MESH_API bool
has_coherent_vertex_order(const SurfaceMesh<dimension>& mesh);
} // namespace quarn
