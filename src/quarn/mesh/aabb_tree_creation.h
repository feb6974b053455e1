#pragma once

#include <quarn/geometry/aabb_tree.h>
#include <quarn/mesh/mesh_export.h>

namespace quarn {
template <index_t dimension>
class SurfaceMesh;
template <index_t dimension>
class SolidMesh;

// Returns a tree over the boxes of the mesh's polygons: element i is
// polygon i, and the tree's bounding box is the box of every vertex used
// by a polygon. A mesh without polygons gives a tree without elements.
// O(n log n).
template <index_t dimension>
QUARN_MESH_API AABBTree<dimension>
create_aabb_tree(const SurfaceMesh<dimension>& mesh);

// Returns a tree over the boxes of the solid's polyhedra: element i is
// polyhedron i. A solid without polyhedra gives a tree without elements.
// O(n log n).
QUARN_MESH_API AABBTree<3> create_aabb_tree(const SolidMesh<3>& mesh);
} // namespace quarn
