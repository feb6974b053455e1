#pragma once

#include <utility>
#include <vector>

#include <quarn/basic/index.h>
#include <quarn/model/model_export.h>

namespace quarn {
template <index_t dimension>
class SurfaceMesh;
template <index_t dimension>
class SurfaceMeshBuilder;
template <index_t dimension>
class SolidMesh;
template <index_t dimension>
class SolidMeshBuilder;

namespace detail {
// Gives every fan of a vertex its own vertex. A fan is a group of the
// elements around a vertex connected through adjacency across the edges
// (polygons) or facets (polyhedra) containing the vertex. The fan holding
// the lowest element keeps the vertex; every other fan gets a new vertex,
// appended, at the same point with the same attribute values. Vertices are
// visited in increasing order. Returns the (existing vertex, new vertex)
// pairs in creation order. Adjacency and element indices are unchanged.
// A surface mesh is marked as having single fans afterwards, and a mesh
// so marked is returned at once (see
// SurfaceMesh::single_vertex_fans_known).
template <index_t dimension>
QUARN_MODEL_API std::vector<std::pair<index_t, index_t>>
split_vertex_fans(const SurfaceMesh<dimension>& mesh,
                  SurfaceMeshBuilder<dimension>& builder);

template <index_t dimension>
QUARN_MODEL_API std::vector<std::pair<index_t, index_t>>
split_vertex_fans(const SolidMesh<dimension>& mesh,
                  SolidMeshBuilder<dimension>& builder);
} // namespace detail
} // namespace quarn
