/*
 * Implements the public builder through a private Impl that the builder owns through a unique
 * pointer. Impl keeps a reference to the target model and gathers the input spans and tolerance
 * into one MeshesToAssemble value. build_model first writes the meshes into the model, then
 * reconstructs topology from unique vertices and returns that step's mappings.
 */
#include <quarn/conversion/from_meshes/model_builder_from_meshes.h>

#include <quarn/conversion/common/model_build_topology_parameters.h>
#include <quarn/conversion/from_meshes/detail/meshes_assembly.h>
#include <quarn/conversion/topology/model_builder_from_unique_vertices.h>
#include <quarn/model/brep.h>
#include <quarn/model/section.h>

namespace quarn {
namespace detail {
template <typename Model>
class ModelBuilderFromMeshes<Model>::Impl {
public:
    Impl(Model& model, PointSets point_sets, Curves curves, Surfaces surfaces,
         double tolerance)
        : model_(model), meshes_{point_sets, curves, surfaces, tolerance} {}

    typename TypedModelMappings<Model>::type build_model() {
        // Assembly must come first: the reconstruction reads only what is already in the model.
        assemble_meshes(model_, meshes_);
        // Every component carries its input mesh's uuid and a copy of its
        // mesh: the record maps the input meshes straight to the model.
        const ModelBuildTopologyParameters parameters{false};
        ModelBuilderFromUniqueVertices<Model> reconstruction{model_,
                                                             parameters};
        return reconstruction.update_model();
    }

private:
    Model& model_;
    const MeshesToAssemble<dim> meshes_;
};

template <typename Model>
ModelBuilderFromMeshes<Model>::ModelBuilderFromMeshes(Model& model,
                                                      PointSets point_sets,
                                                      Curves curves,
                                                      Surfaces surfaces,
                                                      double tolerance)
    : impl_(std::make_unique<Impl>(model, point_sets, curves, surfaces,
                                   tolerance)) {}

// Defaulted here, where Impl is complete, so the unique_ptr<Impl> can destroy it.
template <typename Model>
ModelBuilderFromMeshes<Model>::~ModelBuilderFromMeshes() = default;

template <typename Model>
typename TypedModelMappings<Model>::type
ModelBuilderFromMeshes<Model>::build_model() {
    return impl_->build_model();
}

// The member definitions live only in this file, so only these two models can be linked.
template class ModelBuilderFromMeshes<Section>;
template class ModelBuilderFromMeshes<BRep>;
} // namespace detail
} // namespace quarn
