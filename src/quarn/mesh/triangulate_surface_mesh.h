#pragma once

#include <quarn/basic/index.h>
#include <quarn/mesh/mesh_export.h>

namespace quarn {
template <index_t dimension>
class SurfaceMesh;
template <index_t dimension>
class SurfaceMeshBuilder;

// Cuts every polygon of more than 3 vertices of `mesh` into triangles, in
// place, through `builder`, which edits `mesh`. A polygon of n vertices
// gives n - 2 triangles with its orientation: a fan from its local vertex
// 0 when it is strictly convex in its plane, else ear clipping. Its first
// triangle keeps its index; the others are appended after all polygons,
// polygon by polygon. Triangles are left as they are.
//
// Vertices do not change. Every triangle takes its polygon's attributes.
// Adjacency is carried over: a polygon edge keeps its neighbour (now the
// triangle of the neighbour holding that edge), and the triangles of one
// polygon are adjacent along its diagonals. The edge list, when enabled,
// keeps the numbering and attributes of its edges and appends the
// diagonals, except that isolated edges are removed as by
// SurfaceMeshBuilder::delete_polygons.
//
// Throws OpenQuarnMeshException (kind 0), changing nothing, when a polygon
// cannot be cut (it repeats a vertex, its area is below GLOBAL_EPSILON, or
// ear clipping fails on it, as on most polygons crossing themselves), and
// when an adjacency record names an edge that does not join the same two
// vertices. Linear for polygons of bounded size.
template <index_t dimension>
QUARN_MESH_API void
triangulate_surface_mesh(SurfaceMesh<dimension>& mesh,
                         SurfaceMeshBuilder<dimension>& builder);

// Triangulates `mesh` in place as above, through the builder registered
// for its implementation.
template <index_t dimension>
QUARN_MESH_API void triangulate_surface_mesh(SurfaceMesh<dimension>& mesh);
} // namespace quarn
