#pragma once

#include <memory>

#include <quarn/geometry/basic_objects.h>
#include <quarn/mesh/solid_mesh.h>

namespace quarn {
// A solid of tetrahedra, all sharing one fixed facet convention: facet f
// is opposite local vertex f and oriented so that its right-hand normal
// points out of a tetrahedron of positive tetrahedron_signed_volume:
// facet 0 = (1, 2, 3), facet 1 = (0, 3, 2), facet 2 = (0, 1, 3),
// facet 3 = (0, 2, 1). The facets cost no storage per tetrahedron.
// Implementation: "OpenQuarnTetrahedralSolid3D".
template <index_t dimension>
class QUARN_MESH_API TetrahedralSolid : public SolidMesh<dimension> {
public:
    // Returns a new empty solid of the default implementation.
    static std::unique_ptr<TetrahedralSolid> create();

    // Returns a new empty solid of implementation `impl`. Throws
    // OpenQuarnMeshException (kind 0) when `impl` is unknown or not a
    // tetrahedral solid.
    static std::unique_ptr<TetrahedralSolid> create(const MeshImpl& impl);

    // Returns "TetrahedralSolid3D".
    static MeshType type_name_static();

    MeshType type_name() const override { return type_name_static(); }

    // Returns a deep copy (see SolidMesh::clone).
    std::unique_ptr<TetrahedralSolid> clone() const;

    // Returns the points of `tetrahedron`, in local order. Throws
    // OpenQuarnMeshException (kind 0) when it is out of range.
    Tetrahedron tetrahedron(index_t tetrahedron) const;

protected:
    TetrahedralSolid() = default;
};

using TetrahedralSolid3D = TetrahedralSolid<3>;
} // namespace quarn
