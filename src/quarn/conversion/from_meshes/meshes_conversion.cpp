/*
 * Both conversions fill a new model and its mappings with ModelBuilderFromMeshes, from the input
 * spans and options.tolerance. The BRep one then builds the blocks and the model boundaries on the
 * finished model, in that order, through one BRepBuilder. The Section one returns right after the
 * build.
 */
#include <quarn/conversion/from_meshes/meshes_conversion.h>

#include <quarn/conversion/blocks/build_blocks.h>
#include <quarn/conversion/from_meshes/model_builder_from_meshes.h>
#include <quarn/model/brep_builder.h>
#include <quarn/model/build_model_boundaries.h>

namespace quarn {
MeshesConversion<BRep> convert_meshes_into_brep(
    absl::Span<const std::reference_wrapper<const PointSet<3>>> point_sets,
    absl::Span<const std::reference_wrapper<const EdgedCurve<3>>> curves,
    absl::Span<const std::reference_wrapper<const SurfaceMesh<3>>> surfaces,
    const MeshesConversionOptions& options) {
    MeshesConversion<BRep> result;
    result.mappings =
        detail::ModelBuilderFromMeshes<BRep>{result.model, point_sets, curves,
                                             surfaces, options.tolerance}
            .build_model();
    // Made only once build_model has returned, so the blocks and model boundaries it adds come
    // after the mappings were taken.
    BRepBuilder builder{result.model};
    build_blocks(result.model, builder);
    detail::build_model_boundaries(result.model, builder);
    return result;
}

MeshesConversion<Section> convert_meshes_into_section(
    absl::Span<const std::reference_wrapper<const PointSet<2>>> point_sets,
    absl::Span<const std::reference_wrapper<const EdgedCurve<2>>> curves,
    absl::Span<const std::reference_wrapper<const SurfaceMesh<2>>> surfaces,
    const MeshesConversionOptions& options) {
    MeshesConversion<Section> result;
    result.mappings =
        detail::ModelBuilderFromMeshes<Section>{
            result.model, point_sets, curves, surfaces, options.tolerance}
            .build_model();
    return result;
}
} // namespace quarn
