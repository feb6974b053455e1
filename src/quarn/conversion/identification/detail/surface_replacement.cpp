/*
 * Serves surfaces whose mesh was rebuilt or that are replaced. repair_new_surface_vertices splits
 * the non-manifold vertices of a surface and records each copy in the vertex mapping.
 * remove_replaced_surface clears every mapping output that points into a surface, then removes the
 * surface from the model.
 */
#include <quarn/conversion/identification/detail/surface_identification.h>

#include <quarn/conversion/identification/detail/surface_vertex_copies.h>
#include <quarn/conversion/identification/map_old_to_new_mesh.h>
#include <quarn/model/split_along_mesh_borders.h>

namespace quarn {
namespace internal {
template <typename Model>
void repair_new_surface_vertices(SurfaceIdentificationState<Model>& state,
                                 const Surface<Model::dim>& surface) {
    const auto copies = detail::repair_non_manifold_vertices(
        state.model, state.builder, surface);
    // Decides whether a vertex with no mapping entry counts as an untouched initial vertex, one
    // that maps to itself and to its copy.
    const bool initial = state.is_initial(surface.id());
    // Each pair is an existing vertex and its new copy, so every input that reached the existing
    // vertex also reaches the copy.
    for (const auto& [existing, copy] : copies) {
        map_surface_vertex_copy(state.vertex_mapping, {surface.id(), existing},
                                {surface.id(), copy}, initial);
    }
}

template <typename Model>
void remove_replaced_surface(SurfaceIdentificationState<Model>& state,
                             const uuid& surface) {
    const auto& replaced = state.model.surface(surface);
    const auto& mesh = replaced.mesh();
    // Outputs are erased for every vertex and polygon index of the surface before it goes, so no
    // mapping leads into a removed component.
    erase_mesh_outputs(state.vertex_mapping, surface, mesh.nb_vertices());
    erase_mesh_outputs(state.element_mapping, surface, mesh.nb_polygons());
    state.builder.remove_surface(replaced);
}

template void repair_new_surface_vertices(SurfaceIdentificationState<Section>&,
                                          const Surface<2>&);
template void repair_new_surface_vertices(SurfaceIdentificationState<BRep>&,
                                          const Surface<3>&);
template void remove_replaced_surface(SurfaceIdentificationState<Section>&,
                                      const uuid&);
template void remove_replaced_surface(SurfaceIdentificationState<BRep>&,
                                      const uuid&);
} // namespace internal
} // namespace quarn
