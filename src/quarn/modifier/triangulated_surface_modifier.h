#pragma once

#include <quarn/mesh/triangulated_surface.h>
#include <quarn/mesh/triangulated_surface_builder.h>
#include <quarn/modifier/surface_mesh_modifier.h>

namespace quarn {
// The SurfaceMeshModifier of a triangulated surface: every split keeps it
// made of triangles.
template <index_t dimension>
class TriangulatedSurfaceModifier : public SurfaceMeshModifier<dimension> {
public:
    using SplitPolygonEdgeInfo = quarn::SplitPolygonEdgeInfo;

    // Keeps references to both; they must outlive the modifier.
    TriangulatedSurfaceModifier(TriangulatedSurface<dimension>& mesh,
                                TriangulatedSurfaceBuilder<dimension>& builder)
        : SurfaceMeshModifier<dimension>(mesh, builder) {}
};
} // namespace quarn
