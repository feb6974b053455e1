#pragma once

#include <memory>

#include <quarn/conversion/common/model_build_topology_parameters.h>
#include <quarn/conversion/common/model_mappings.h>
#include <quarn/conversion/conversion_export.h>

namespace quarn {
// Rebuilds in place the topology of a model whose component meshes are
// tied together only by the unique vertices of its VertexIdentifier:
// repairs the meshes, puts corners and lines where the meshes require
// them, regroups surfaces (and, for a BRep, blocks) between them, fixes
// the relationships and the model boundaries, and tells for every
// component, mesh vertex and mesh element present at the start what it
// became.
//
// The constructor already repairs the model: it checks that every corner,
// line and surface mesh vertex has a unique vertex (for a BRep, that the
// block relations are sane), moves every mesh vertex onto its unique
// vertex's point (warning for each move larger than GLOBAL_EPSILON),
// splits multi-vertex corners, drops degenerate and repeated line edges
// and surface polygons (judged by unique vertex), orients the surfaces
// and splits their non-manifold vertices. For a BRep without
// `regroup_components`, block borders no surface covers become surfaces
// first. update_model() then identifies everything and returns the
// record.
//
// Keeps a reference to `model`, which must outlive the builder, and a
// copy of `parameters`. Not copyable. Nothing is rolled back when a step
// throws. Instantiated for Section and BRep.
//
// Cost: construction and update_model() together make most of the cost of
// convert_meshes_into_brep and add_sharp_features (see there): linear in
// the mesh elements while components hold few separate pieces.
template <typename Model>
class QUARN_CONVERSION_API ModelBuilderFromUniqueVertices {
public:
    using Mappings = typename TypedModelMappings<Model>::type;

    // Repairs `model` as described above. Throws
    // QuarnConversionModelException (kind 0) when the model has no unique
    // vertex ("[ModelBuilderFromUniqueVertices::check_unique_vertices] No
    // unique vertices in input model"), a mesh vertex has none, or the
    // block relations are wrong.
    ModelBuilderFromUniqueVertices(
        Model& model, const ModelBuildTopologyParameters& parameters);
    ~ModelBuilderFromUniqueVertices();
    ModelBuilderFromUniqueVertices(const ModelBuilderFromUniqueVertices&) =
        delete;
    ModelBuilderFromUniqueVertices&
    operator=(const ModelBuilderFromUniqueVertices&) = delete;

    // Identifies corners, lines, surfaces and blocks, updates the model
    // boundaries and returns the mappings from the components and mesh
    // elements present at construction to the current ones, with the
    // added, unchanged and removed components. Call once: a second call
    // throws QuarnConversionModelException (kind 0). Throws kind 1 when
    // the identification meets a configuration it cannot resolve.
    Mappings update_model();

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};
} // namespace quarn
