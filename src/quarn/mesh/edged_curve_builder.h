#pragma once

#include <memory>

#include <quarn/mesh/edged_curve.h>
#include <quarn/mesh/graph_builder.h>
#include <quarn/mesh/mesh_points.h>

namespace quarn {
// Edits an EdgedCurve: its graph and its points.
template <index_t dimension>
class QUARN_MESH_API EdgedCurveBuilder : public GraphBuilder,
                                         public MeshPointsBuilder<dimension> {
public:
    // Returns the builder registered for the curve's implementation;
    // throws OpenQuarnMeshException "Cannot create mesh builder with key:
    // <key>" when none is.
    static std::unique_ptr<EdgedCurveBuilder>
    create(EdgedCurve<dimension>& mesh);

    explicit EdgedCurveBuilder(EdgedCurve<dimension>& mesh);
};
} // namespace quarn
