#pragma once

#include <memory>

#include <quarn/mesh/polygonal_surface.h>
#include <quarn/mesh/surface_mesh_builder.h>

namespace quarn {
// Edits a PolygonalSurface.
template <index_t dimension>
class QUARN_MESH_API PolygonalSurfaceBuilder
    : public SurfaceMeshBuilder<dimension> {
public:
    // Returns the builder registered for the mesh's implementation;
    // throws OpenQuarnMeshException "Cannot create mesh builder with key:
    // <key>" when none is.
    static std::unique_ptr<PolygonalSurfaceBuilder>
    create(PolygonalSurface<dimension>& mesh);

    explicit PolygonalSurfaceBuilder(PolygonalSurface<dimension>& mesh);
};
} // namespace quarn
