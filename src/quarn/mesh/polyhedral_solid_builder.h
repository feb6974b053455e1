#pragma once

#include <memory>

#include <quarn/mesh/polyhedral_solid.h>
#include <quarn/mesh/solid_mesh_builder.h>

namespace quarn {
// Edits a PolyhedralSolid.
template <index_t dimension>
class QUARN_MESH_API PolyhedralSolidBuilder
    : public SolidMeshBuilder<dimension> {
public:
    // Returns the builder registered for the solid's implementation;
    // throws OpenQuarnMeshException "Cannot create mesh builder with key:
    // <key>" when none is.
    static std::unique_ptr<PolyhedralSolidBuilder>
    create(PolyhedralSolid<dimension>& mesh);

    explicit PolyhedralSolidBuilder(PolyhedralSolid<dimension>& mesh);
};

using PolyhedralSolidBuilder3D = PolyhedralSolidBuilder<3>;
} // namespace quarn
