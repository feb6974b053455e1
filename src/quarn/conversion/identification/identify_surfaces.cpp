/*
 * Runs surface identification for sections and breps. It first checks that every surface mesh
 * vertex has a unique vertex. It then builds one SurfaceIdentificationState from the model,
 * builder, wireframe, initial surfaces and the surface parts of the mappings. That state is passed
 * through the identification steps in a fixed order, and the last step gets its vertex mapping.
 */
#include <quarn/conversion/identification/identify_surfaces.h>

#include <quarn/basic/concat.h>
#include <quarn/conversion/common/quarn_conversion_exception.h>
#include <quarn/conversion/identification/detail/surface_identification.h>
#include <quarn/conversion/identification/split_surfaces_on_internal_lines.h>

namespace quarn {
namespace internal {
namespace {
// Every step reads unique vertices through the surface meshes: a vertex
// without one is the caller's bad data, reported before anything changes.
template <typename Model>
void check_surface_vertices(const Model& model) {
    for (const auto& surface : model.surfaces()) {
        const auto& mesh = surface.mesh();
        const auto uniques = surface_unique_vertices(model, surface);
        for (index_t vertex = 0; vertex < uniques.size(); ++vertex) {
            // Stops at the first missing vertex, in surface order, reporting its point and mesh
            // index.
            if (uniques[vertex] == NO_ID) {
                throw QuarnConversionModelException(
                    mesh.point(vertex), ExceptionKind::INVALID_INPUT,
                    concat("[identify_surfaces] Missing unique vertex for "
                           "Surface ",
                           surface.id().string(), " vertex ", vertex));
            }
        }
    }
}
} // namespace

template <typename Model>
void identify_surfaces(const Model& model, ModelBuilder<Model>& builder,
                       const detail::CornersLinesBuilder<Model>& corners_lines,
                       typename TypedModelMappings<Model>::type& mappings,
                       absl::Span<const uuid> initial_surfaces,
                       bool regroup_components) {
    check_surface_vertices(model);
    SurfaceIdentificationState<Model> state{
        model,
        builder,
        corners_lines,
        mappings.components[ComponentType{"Surface"}],
        mappings.mesh_vertices.surfaces,
        mappings.mesh_elements.surfaces,
        {initial_surfaces.begin(), initial_surfaces.end()},
        regroup_components};
    split_surfaces_into_connected_parts(state);
    fuse_duplicated_surfaces(state);
    // In this sequence only this step depends on regroup_components; the flag is also stored in
    // the state for the other steps.
    if (regroup_components) {
        detach_repeated_polygons(state);
    }
    merge_surface_groups(state,
                         group_surfaces_from_common_polygon_edges(state));
    // The last step works on the model and builder directly and takes only the vertex mapping from
    // the shared state.
    split_surfaces_on_internal_lines(model, builder, state.vertex_mapping,
                                     initial_surfaces);
}

template QUARN_CONVERSION_API void
identify_surfaces(const Section&, SectionBuilder&,
                  const detail::CornersLinesBuilder<Section>&, SectionMappings&,
                  absl::Span<const uuid>, bool);
template QUARN_CONVERSION_API void
identify_surfaces(const BRep&, BRepBuilder&,
                  const detail::CornersLinesBuilder<BRep>&, BRepMappings&,
                  absl::Span<const uuid>, bool);
} // namespace internal
} // namespace quarn
