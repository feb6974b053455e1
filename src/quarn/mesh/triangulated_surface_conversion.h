#pragma once

#include <memory>
#include <optional>

#include <quarn/basic/index.h>
#include <quarn/mesh/mesh_export.h>

namespace quarn {
template <index_t dimension>
class SurfaceMesh;
template <index_t dimension>
class TriangulatedSurface;

// Returns a copy of `mesh` made of triangles, of the default
// TriangulatedSurface implementation, with a new uuid and the same name.
// A TriangulatedSurface is cloned. Otherwise:
// - vertices keep their numbering, points and attributes;
// - triangles keep their index and vertex order; a larger polygon is cut
//   as triangulate_surface_mesh cuts it: its first triangle takes its
//   index, its other triangles come after all polygons, polygon by
//   polygon, and all of them take its attributes;
// - adjacency is carried over as triangulate_surface_mesh carries it;
// - when the edge list of `mesh` is enabled, so is the copy's: every edge
//   keeps its index, vertex order and attributes, and the diagonals follow
//   in the order their triangles come.
// Returns empty when a polygon repeats a vertex (a triangle included),
// when the area of a larger polygon is below GLOBAL_EPSILON, and when ear
// clipping fails on a larger polygon (no ear left, or a last triangle
// turning the other way), as on most polygons crossing themselves. Throws
// OpenQuarnMeshException (kind 0) when the edge list holds an isolated edge,
// whose index no copy could keep (SurfaceMeshBuilder::delete_polygons removes
// them), and when an adjacency record names an edge that does not join the same
// two vertices. Linear for polygons of bounded size.
template <index_t dimension>
QUARN_MESH_API std::optional<std::unique_ptr<TriangulatedSurface<dimension>>>
convert_surface_mesh_into_triangulated_surface(
    const SurfaceMesh<dimension>& mesh);
} // namespace quarn
