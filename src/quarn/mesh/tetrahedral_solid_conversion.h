#pragma once

#include <memory>
#include <optional>

#include <quarn/basic/index.h>
#include <quarn/mesh/mesh_export.h>

namespace quarn {
template <index_t dimension>
class SolidMesh;
template <index_t dimension>
class TetrahedralSolid;

// Returns a copy of `solid` made of tetrahedra, of the default
// TetrahedralSolid implementation, with a new uuid and the same name. A
// TetrahedralSolid is cloned. Otherwise:
// - vertices keep their numbering, points and attributes;
// - a polyhedron of 4 vertices and 4 triangular facets stays one
//   tetrahedron with its index; its local vertices keep their order when
//   its facets fit the tetrahedral convention, else they are reordered as
//   TetrahedralSolidBuilder::create_polyhedron does;
// - any other polyhedron is split into the tetrahedra joining its smallest
//   vertex to the triangles of its facets that do not contain it, a facet
//   being cut in a fan from its smallest vertex, so that both sides of a
//   shared facet are cut alike. Each tetrahedron is oriented to a positive
//   volume. The first one keeps the polyhedron's index, the others come
//   after all polyhedra, polyhedron by polyhedron; all take its
//   attributes;
// - adjacency is carried over: a triangle of a facet adjacent to another
//   polyhedron is adjacent to that polyhedron's tetrahedron on the same
//   triangle; the tetrahedra of one polyhedron are adjacent to each other;
// - the edge and facet lists are enabled when those of `solid` are, and
//   numbered by the copy's own walk (see SolidEdges, SolidFacets): every
//   edge of `solid` is an edge of the copy with its attributes, every
//   triangle takes the attributes of the facet it lies in.
// Returns empty when the split of a polyhedron gives a degenerate
// tetrahedron, tetrahedra of both orientations, or tetrahedra missing a
// triangle of its facets: it is not convex as seen from its smallest
// vertex. Throws OpenQuarnMeshException (kind 0)
// when a polyhedron of 4 triangles is not consistently oriented or an
// adjacency names a polyhedron without the facet. Linear for polyhedra of
// bounded size.
QUARN_MESH_API std::optional<std::unique_ptr<TetrahedralSolid<3>>>
convert_solid_mesh_into_tetrahedral_solid(const SolidMesh<3>& solid);
} // namespace quarn
