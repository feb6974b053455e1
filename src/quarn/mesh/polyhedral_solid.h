#pragma once

#include <memory>

#include <quarn/mesh/solid_mesh.h>

namespace quarn {
// A solid of polyhedra of any shape: each polyhedron keeps the facets it
// was created with. Polyhedra of the same local facet description share
// it, so a mesh of hexahedra stores one description.
// Implementation: "OpenQuarnPolyhedralSolid3D".
template <index_t dimension>
class QUARN_MESH_API PolyhedralSolid : public SolidMesh<dimension> {
public:
    // Returns a new empty solid of the default implementation.
    static std::unique_ptr<PolyhedralSolid> create();

    // Returns a new empty solid of implementation `impl`. Throws
    // OpenQuarnMeshException (kind 0) when `impl` is unknown or not a
    // polyhedral solid.
    static std::unique_ptr<PolyhedralSolid> create(const MeshImpl& impl);

    // Returns "PolyhedralSolid3D".
    static MeshType type_name_static();

    MeshType type_name() const override { return type_name_static(); }

    // Returns a deep copy (see SolidMesh::clone).
    std::unique_ptr<PolyhedralSolid> clone() const;

protected:
    PolyhedralSolid() = default;
};

using PolyhedralSolid3D = PolyhedralSolid<3>;
} // namespace quarn
