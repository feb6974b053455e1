#pragma once

#include <memory>

#include <quarn/mesh/surface_mesh.h>

namespace quarn {
// A surface mesh of triangles only: its builders refuse any other polygon.
// Implementations: "OpenQuarnTriangulatedSurface2D",
// "OpenQuarnTriangulatedSurface3D".
template <index_t dimension>
class QUARN_MESH_API TriangulatedSurface : public SurfaceMesh<dimension> {
public:
    // Returns a new empty mesh of the default implementation.
    static std::unique_ptr<TriangulatedSurface> create();

    // Returns a new empty mesh of implementation `impl`; throws
    // OpenQuarnMeshException (kind 0) when unknown or not a
    // TriangulatedSurface.
    static std::unique_ptr<TriangulatedSurface> create(const MeshImpl& impl);

    // Returns "TriangulatedSurface2D" or "TriangulatedSurface3D".
    static MeshType type_name_static();

    MeshType type_name() const override { return type_name_static(); }

    // Returns a deep copy (see SurfaceMesh::clone).
    std::unique_ptr<TriangulatedSurface> clone() const;

protected:
    TriangulatedSurface() = default;

private:
    index_t fixed_polygon_size() const override { return 3; }
};

using TriangulatedSurface2D = TriangulatedSurface<2>;
using TriangulatedSurface3D = TriangulatedSurface<3>;
} // namespace quarn
