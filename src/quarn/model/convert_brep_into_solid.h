#pragma once

#include <memory>
#include <vector>

#include <absl/container/flat_hash_map.h>

#include <quarn/basic/mesh_element.h>
#include <quarn/mesh/solid_mesh.h>
#include <quarn/model/model_export.h>

namespace quarn {
class BRep;

// One solid made of every block mesh of a BRep, with its correspondences.
struct BRepSolid {
    std::unique_ptr<SolidMesh<3>> solid;
    // The unique vertex of each solid vertex.
    std::vector<index_t> unique_vertices;
    // The solid vertex of each unique vertex a block uses; at() throws
    // std::out_of_range for another one.
    absl::flat_hash_map<index_t, index_t> solid_vertices;
    // The block polyhedron each solid polyhedron comes from.
    std::vector<MeshElement> block_polyhedra;
    // The solid polyhedron of each block polyhedron; at() throws
    // std::out_of_range for an unknown one.
    absl::flat_hash_map<MeshElement, index_t> solid_polyhedra;
};

// Builds one solid from all block meshes: one solid vertex per unique
// vertex used by a block mesh, in increasing unique vertex order; the
// polyhedra block by block in range order, each in its mesh's order, with
// the same facets; adjacency copied from each block mesh only, so
// polyhedra on the two sides of a surface between blocks, or of an internal
// surface, are not adjacent. The solid is tetrahedral when every block
// mesh is, polyhedral otherwise. Throws OpenQuarnModelException (kind 0)
// when a block mesh vertex has no unique vertex.
QUARN_MODEL_API BRepSolid convert_brep_into_solid(const BRep& brep);
} // namespace quarn
