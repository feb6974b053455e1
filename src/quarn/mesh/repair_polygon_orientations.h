#pragma once

#include <quarn/basic/index.h>
#include <quarn/mesh/mesh_export.h>

namespace quarn {
template <index_t dimension>
class SurfaceMesh;
template <index_t dimension>
class SurfaceMeshBuilder;

// Orients the polygons of `mesh` consistently: afterwards two adjacent
// polygons run their shared edge in opposite directions. Each connected
// part (polygons joined through adjacency) keeps the orientation of its
// smallest polygon; the others are reversed where needed, breadth-first
// from it. `builder` edits `mesh`.
//
// A reversed polygon of n vertices keeps its index, its attributes, its
// vertex set and its local vertex 0; its other vertices come in reverse
// order, so its local edge e becomes local edge n - 1 - e. Its adjacency
// moves with its edges and the neighbours' records of its edges follow.
// Vertex indices and the edge list (numbering and attributes) do not
// change (see SurfaceMeshBuilder::reverse_polygon).
//
// Throws OpenQuarnMeshException (kind 0) when a part cannot be oriented
// (a Möbius band): every other part is repaired first, the unorientable
// parts stay as they were, and the mesh stays valid. Throws it before
// changing anything when an adjacency record names an edge that does not
// join the same two vertices. Linear for bounded vertex valences. A mesh
// repaired without error is marked consistent, and a mesh so marked is
// left at once (see SurfaceMesh::consistent_polygon_orientations_known).
template <index_t dimension>
QUARN_MESH_API void
repair_polygon_orientations(SurfaceMesh<dimension>& mesh,
                            SurfaceMeshBuilder<dimension>& builder);
} // namespace quarn
