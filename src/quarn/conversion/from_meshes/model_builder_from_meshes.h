#pragma once

#include <functional>
#include <memory>

#include <absl/types/span.h>

#include <quarn/basic/index.h>
#include <quarn/conversion/common/model_mappings.h>
#include <quarn/conversion/conversion_export.h>

namespace quarn {
template <index_t dimension>
class PointSet;
template <index_t dimension>
class EdgedCurve;
template <index_t dimension>
class SurfaceMesh;

namespace detail {
// Turns separate meshes into one model: each point set becomes a corner,
// each edged curve a line and each surface mesh a surface, with the input
// mesh's uuid, name and a copy of its mesh; vertices closer than the
// tolerance are joined into one unique vertex; then the topology is rebuilt
// from the unique vertices (ModelBuilderFromUniqueVertices, without
// regrouping).
//
// The spans and the meshes they reference are kept, not copied: they must
// outlive the builder. Instantiated for Section and BRep.
template <typename Model>
class QUARN_CONVERSION_API ModelBuilderFromMeshes {
public:
    static constexpr index_t dim = Model::dim;
    using PointSets =
        absl::Span<const std::reference_wrapper<const PointSet<dim>>>;
    using Curves =
        absl::Span<const std::reference_wrapper<const EdgedCurve<dim>>>;
    using Surfaces =
        absl::Span<const std::reference_wrapper<const SurfaceMesh<dim>>>;

    // Keeps the arguments; `model` is filled by build_model(). Input
    // vertices closer than `tolerance` are joined; 0, the default, takes
    // default_tolerance of the box of every input point.
    ModelBuilderFromMeshes(Model& model, PointSets point_sets, Curves curves,
                           Surfaces surfaces, double tolerance = 0.);
    ~ModelBuilderFromMeshes();
    ModelBuilderFromMeshes(const ModelBuilderFromMeshes&) = delete;
    ModelBuilderFromMeshes& operator=(const ModelBuilderFromMeshes&) = delete;

    // Fills the model (assemble_meshes, then the reconstruction) and
    // returns the mappings from the input meshes (component uuid = input
    // mesh uuid, index in the input mesh) to the model. Call once. Throws
    // what assemble_meshes and the reconstruction throw, such as "No
    // unique vertices in input model" when the meshes hold no vertex.
    typename TypedModelMappings<Model>::type build_model();

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};
} // namespace detail
} // namespace quarn
