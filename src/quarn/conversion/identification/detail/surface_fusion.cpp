/*
 * Replaces each group of duplicated surfaces by one new surface that carries a clone of the first
 * member's mesh. Because the clone keeps the first mesh's numbering, two lookup tables can send
 * any member's vertex or polygon to the clone: one keyed by unique vertex, one keyed by the
 * polygon's unique vertex cycle. Every member element is recorded in the state's vertex and
 * element mappings. Metadata and relationships of all members are then moved onto the clone, and
 * only then are the members mapped and removed, because the transfers still read them from the
 * model.
 */
#include <quarn/conversion/identification/detail/surface_identification.h>

#include <absl/container/flat_hash_map.h>

#include <quarn/basic/concat.h>
#include <quarn/conversion/common/quarn_conversion_exception.h>
#include <quarn/conversion/identification/find_duplicated_components.h>
#include <quarn/conversion/identification/map_old_to_new_mesh.h>
#include <quarn/conversion/identification/transfer_metadata.h>
#include <quarn/conversion/identification/transfer_relationships.h>

namespace quarn {
namespace internal {
namespace {
// Reports a vertex or polygon of a group member that the group's first surface does not hold,
// naming the surface, the element kind and its index.
[[noreturn]] void throw_not_duplicate(const uuid& surface, const char* element,
                                      index_t index) {
    throw QuarnConversionModelException(
        {}, ExceptionKind::BROKEN_EXPECTATION,
        concat("[ModelBuilderFromUniqueVertices::fuse_duplicated_surfaces] "
               "Surface ",
               surface.string(), " ", element, " ", index,
               " is not on the surface it duplicates"));
}

// Replaces a group of duplicated surfaces by one copy of the first.
template <typename Model>
void fuse_group(SurfaceIdentificationState<Model>& state,
                const std::vector<uuid>& group) {
    const auto& model = state.model;
    const auto& first = model.surface(group.front());
    const auto& first_mesh = first.mesh();
    // The clone has the same vertex and polygon indices as the first surface, so the first member
    // can later map each element to itself.
    const uuid fused_id = state.builder.add_surface(first.mesh_type());
    const auto& fused = model.surface(fused_id);
    state.builder.update_surface_mesh(fused, first_mesh.clone());
    // The copy numbers its vertices and polygons as the first surface.
    const auto first_uniques = surface_unique_vertices(model, first);
    // Keyed by unique vertex. try_emplace keeps the lowest clone vertex when several first-mesh
    // vertices share a unique vertex: if vertices 2 and 5 both lie on unique vertex 7, other
    // members' vertices on 7 all go to 2.
    absl::flat_hash_map<index_t, index_t> vertex_on;
    vertex_on.reserve(first_uniques.size());
    for (index_t vertex = 0; vertex < first_uniques.size(); ++vertex) {
        const auto unique = first_uniques[vertex];
        state.builder.set_unique_vertex({fused.component_id(), vertex}, unique);
        vertex_on.try_emplace(unique, vertex);
    }
    absl::flat_hash_map<PolygonCycle, index_t> polygon_on;
    polygon_on.reserve(first_mesh.nb_polygons());
    for (index_t polygon = 0; polygon < first_mesh.nb_polygons(); ++polygon) {
        // The cycle compares equal in either direction, so a member polygon stored reversed or
        // rotated still finds the first surface's polygon.
        polygon_on.try_emplace(unique_cycle(first_mesh, first_uniques, polygon),
                               polygon);
    }
    for (const auto& id : group) {
        const auto& surface = model.surface(id);
        const auto& mesh = surface.mesh();
        // Whether the member existed at the start is passed to the mapping helpers with each
        // element.
        const bool initial = state.is_initial(id);
        const bool is_first = id == group.front();
        const auto uniques = surface_unique_vertices(model, surface);
        // Every vertex is mapped, not only the first on each unique
        // vertex: the others would be lost with the surface.
        for (index_t vertex = 0; vertex < mesh.nb_vertices(); ++vertex) {
            auto target = vertex;
            if (!is_first) {
                // Example: a member's vertex 3 on unique vertex 7 looks up 7 and targets clone
                // vertex 2.
                const auto it = vertex_on.find(uniques[vertex]);
                if (it == vertex_on.end()) {
                    throw_not_duplicate(id, "vertex", vertex);
                }
                target = it->second;
            }
            map_old_to_new_mesh_vertices({id, vertex}, {fused_id, target},
                                         state.vertex_mapping, initial);
        }
        for (index_t polygon = 0; polygon < mesh.nb_polygons(); ++polygon) {
            auto target = polygon;
            if (!is_first) {
                const auto it =
                    polygon_on.find(unique_cycle(mesh, uniques, polygon));
                if (it == polygon_on.end()) {
                    throw_not_duplicate(id, "polygon", polygon);
                }
                target = it->second;
            }
            map_old_to_new_mesh_elements({id, polygon}, {fused_id, target},
                                         state.element_mapping, initial);
        }
    }
    // Runs after every element is mapped, so the repair sees the full vertex mapping of the group.
    repair_new_surface_vertices(state, fused);
    transfer_surface_metadata(model, state.builder, fused_id, group);
    // The union of the members' relations: a duplicate may lie in other
    // collections, bound other blocks or sit on another model boundary.
    transfer_line_surface_relationships(state, fused, group);
    for (const auto& id : group) {
        transfer_relationships(model, state.builder, model.surface(id), fused);
    }
    for (const auto& id : group) {
        // Mapping and removal come last, after every transfer, because the transfers read the
        // members from the model.
        state.surface_mapping.map(id, fused_id);
        remove_replaced_surface(state, id);
    }
}
} // namespace

// Asks find_duplicated_components for the groups among all current surfaces once, then fuses each
// group in turn.
template <typename Model>
void fuse_duplicated_surfaces(SurfaceIdentificationState<Model>& state) {
    for (const auto& group :
         find_duplicated_components(state.model, state.model.surfaces())) {
        fuse_group(state, group);
    }
}

// Explicit instantiations for the two model kinds; the templates are defined only here.
template void fuse_duplicated_surfaces(SurfaceIdentificationState<Section>&);
template void fuse_duplicated_surfaces(SurfaceIdentificationState<BRep>&);
} // namespace internal
} // namespace quarn
