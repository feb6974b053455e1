#pragma once

#include <quarn/mesh/tetrahedral_solid.h>
#include <quarn/mesh/tetrahedral_solid_builder.h>
#include <quarn/modifier/solid_mesh_modifier.h>

namespace quarn {
// The SolidMeshModifier of a tetrahedral solid: every split keeps it made
// of tetrahedra.
template <index_t dimension>
class TetrahedralSolidModifier : public SolidMeshModifier<dimension> {
public:
    using SplitInfo = SplitSolidInfo;

    // Keeps references to both; they must outlive the modifier.
    TetrahedralSolidModifier(TetrahedralSolid<dimension>& mesh,
                             TetrahedralSolidBuilder<dimension>& builder)
        : SolidMeshModifier<dimension>(mesh, builder) {}
};
} // namespace quarn
