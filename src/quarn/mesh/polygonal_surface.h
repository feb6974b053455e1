#pragma once

#include <memory>

#include <quarn/mesh/surface_mesh.h>

namespace quarn {
// A surface mesh whose polygons have any number of vertices (3 to 255).
// Implementations: "OpenQuarnPolygonalSurface2D",
// "OpenQuarnPolygonalSurface3D".
template <index_t dimension>
class QUARN_MESH_API PolygonalSurface : public SurfaceMesh<dimension> {
public:
    // Returns a new empty mesh of the default implementation.
    static std::unique_ptr<PolygonalSurface> create();

    // Returns a new empty mesh of implementation `impl`; throws
    // OpenQuarnMeshException (kind 0) when unknown or not a
    // PolygonalSurface.
    static std::unique_ptr<PolygonalSurface> create(const MeshImpl& impl);

    // Returns "PolygonalSurface2D" or "PolygonalSurface3D".
    static MeshType type_name_static();

    MeshType type_name() const override { return type_name_static(); }

    // Returns a deep copy (see SurfaceMesh::clone).
    std::unique_ptr<PolygonalSurface> clone() const;

protected:
    PolygonalSurface() = default;
};

using PolygonalSurface2D = PolygonalSurface<2>;
using PolygonalSurface3D = PolygonalSurface<3>;
} // namespace quarn
