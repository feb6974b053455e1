#pragma once

#include <array>
#include <memory>

#include <quarn/mesh/surface_mesh_builder.h>
#include <quarn/mesh/triangulated_surface.h>

namespace quarn {
// Edits a TriangulatedSurface: create_polygon throws
// OpenQuarnMeshException (kind 0) for anything but 3 vertices.
template <index_t dimension>
class QUARN_MESH_API TriangulatedSurfaceBuilder
    : public SurfaceMeshBuilder<dimension> {
public:
    // Returns the builder registered for the mesh's implementation;
    // throws OpenQuarnMeshException "Cannot create mesh builder with key:
    // <key>" when none is.
    static std::unique_ptr<TriangulatedSurfaceBuilder>
    create(TriangulatedSurface<dimension>& mesh);

    explicit TriangulatedSurfaceBuilder(TriangulatedSurface<dimension>& mesh);

    // Appends the triangle of `vertices` (see create_polygon) and returns
    // its index.
    index_t create_triangle(const std::array<index_t, 3>& vertices) {
        return this->create_polygon(vertices);
    }
};
} // namespace quarn
