#pragma once

#include <memory>

#include <quarn/mesh/mesh_points.h>
#include <quarn/mesh/vertex_set.h>

namespace quarn {
// A set of points without elements (corner meshes are point sets).
// Implementations: "OpenQuarnPointSet2D", "OpenQuarnPointSet3D".
template <index_t dimension>
class QUARN_MESH_API PointSet : public VertexSet, public MeshPoints<dimension> {
public:
    // Returns a new empty point set of the default implementation.
    static std::unique_ptr<PointSet> create();

    // Returns a new empty point set of implementation `impl`; throws
    // OpenQuarnMeshException (kind 0) when unknown.
    static std::unique_ptr<PointSet> create(const MeshImpl& impl);

    // Returns "PointSet2D" or "PointSet3D".
    static MeshType type_name_static();

    MeshType type_name() const override { return type_name_static(); }

    // Returns a deep copy (see VertexSet::clone_vertex_set).
    std::unique_ptr<PointSet> clone() const;

protected:
    PointSet() = default;

    // Copies everything of `other` into this empty point set.
    void copy_point_set(const PointSet& other);

private:
    void on_vertices_created(index_t count) override;
    void on_vertices_deleted(const std::vector<bool>& to_delete,
                             const std::vector<index_t>& old2new) override;
};

using PointSet2D = PointSet<2>;
using PointSet3D = PointSet<3>;
} // namespace quarn
