#pragma once

#include <memory>
#include <vector>

#include <quarn/mesh/mesh_points.h>
#include <quarn/mesh/point_set.h>
#include <quarn/mesh/vertex_set_builder.h>

namespace quarn {
// Edits a PointSet.
template <index_t dimension>
class QUARN_MESH_API PointSetBuilder : public VertexSetBuilder,
                                       public MeshPointsBuilder<dimension> {
public:
    // Returns the builder registered for the point set's implementation;
    // throws OpenQuarnMeshException "Cannot create mesh builder with key:
    // <key>" when none is.
    static std::unique_ptr<PointSetBuilder> create(PointSet<dimension>& mesh);

    explicit PointSetBuilder(PointSet<dimension>& mesh);

    // Deletes the flagged vertices; the others keep their relative order.
    // Returns, for every old vertex, its new index or NO_ID. Throws
    // OpenQuarnMeshException (kind 0) when the flag count is not the
    // vertex count.
    std::vector<index_t> delete_vertices(const std::vector<bool>& to_delete);
};
} // namespace quarn
