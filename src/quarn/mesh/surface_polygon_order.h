#pragma once

#include <vector>

#include <absl/types/span.h>

#include <quarn/basic/index.h>
#include <quarn/mesh/mesh_export.h>

namespace quarn {
template <index_t dimension>
class SurfaceMesh;

// Returns, for every polygon of `mesh`, a new index that orders the
// polygons along a Z-order curve through their centres (quantized in the
// mesh's bounding box), so that polygons close in space get close
// indices; polygons with one key keep their relative order. O(n log n).
template <index_t dimension>
QUARN_MESH_API std::vector<index_t>
spatial_polygon_order(const SurfaceMesh<dimension>& mesh);

// Returns, for every polygon of `mesh`, a new index that sorts the
// polygons by the smallest rank of their vertices (`ranks[v]` for vertex
// v; NO_ID ranks last), polygons of one rank keeping their relative
// order. When the ranks follow the space (vertices numbered along a
// Z-order curve), this is a spatial order found in linear time by a
// counting sort. Throws OpenQuarnMeshException (kind 0) when `ranks` does
// not give one rank per vertex.
template <index_t dimension>
QUARN_MESH_API std::vector<index_t>
polygon_order_by_vertex_rank(const SurfaceMesh<dimension>& mesh,
                             absl::Span<const index_t> ranks);

// Tells whether consecutive polygons of `mesh` mostly lie side by side:
// false when over a quarter of the consecutive pairs have centres farther
// apart than eight times the first edge of the first polygon of the pair.
// On large meshes, 8 192 pairs evenly spread over the polygons are
// examined. Meshes with fewer than two polygons are coherent.
template <index_t dimension>
QUARN_MESH_API bool
has_spatially_coherent_polygon_order(const SurfaceMesh<dimension>& mesh);

// The same for the order `old2new` would give, without moving anything.
// Throws OpenQuarnMeshException (kind 0) when `old2new` has not one entry
// per polygon.
template <index_t dimension>
QUARN_MESH_API bool
has_spatially_coherent_polygon_order(const SurfaceMesh<dimension>& mesh,
                                     absl::Span<const index_t> old2new);
} // namespace quarn
