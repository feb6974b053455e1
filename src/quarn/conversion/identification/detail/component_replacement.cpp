/*
 * Implements the one replacement sequence that corners and lines share, for Section and BRep
 * models. `component` picks the corner or line accessor at compile time. map_replaced_component
 * records in the component mapping that an old id became a new one. remove_mapped_component erases
 * the mesh vertex and mesh element outputs naming the component, optionally its component output,
 * and then removes it through the builder. replace_components runs mapping, optional relationship
 * transfer and removal for each old id, and it must do so in that order because removal takes the
 * component out of the model that the earlier steps read.
 */
#include <quarn/conversion/identification/detail/component_replacement.h>

#include <vector>

#include <quarn/conversion/identification/map_old_to_new_mesh.h>
#include <quarn/conversion/identification/transfer_relationships.h>
#include <quarn/model/brep.h>
#include <quarn/model/section.h>

namespace quarn {
namespace internal {
namespace {
// The corner or the line `id` of `model`.
template <ComponentKind kind, typename Model>
const auto& component(const Model& model, const uuid& id) {
    // `if constexpr` keeps only the branch matching `kind`, so the two accessors may return
    // different types under the one deduced return type.
    if constexpr (kind == ComponentKind::corner) {
        return model.corner(id);
    } else {
        return model.line(id);
    }
}
} // namespace

template <ComponentKind kind, typename Model>
void map_replaced_component(typename TypedModelMappings<Model>::type& mappings,
                            const absl::flat_hash_set<uuid>& initial,
                            const uuid& old_id, const uuid& new_id) {
    // The component mapping is split by component type; the static type of Corner or Line at the
    // model's dimension selects the bucket without reading the component.
    const auto type = kind == ComponentKind::corner
                          ? Corner<Model::dim>::component_type_static()
                          : Line<Model::dim>::component_type_static();
    // The last argument is true only for ids held in `initial`, the components present when the
    // reconstruction started.
    map_old_to_new_component(old_id, new_id, mappings.components[type],
                             initial.contains(old_id));
}

template <ComponentKind kind, typename Model>
void remove_mapped_component(const Model& model, ModelBuilder<Model>& builder,
                             typename TypedModelMappings<Model>::type& mappings,
                             const uuid& id, ComponentOutputs outputs) {
    // The reference into the model is read before the builder removes the component: its mesh
    // sizes are needed just below.
    const auto& removed = component<kind>(model, id);
    if (outputs == ComponentOutputs::erase) {
        mappings.components[removed.component_type()].erase_out(id);
    }
    // Vertex outputs are counted by mesh vertices for both kinds, and element outputs by vertices
    // for a corner but by edges for a line. For example, a line with 5 vertices and 4 edges erases
    // 5 vertex outputs and 4 element outputs.
    const auto& mesh = removed.mesh();
    if constexpr (kind == ComponentKind::corner) {
        erase_mesh_outputs(mappings.mesh_vertices.corners, id,
                           mesh.nb_vertices());
        erase_mesh_outputs(mappings.mesh_elements.corners, id,
                           mesh.nb_vertices());
        // Removal comes last because `removed` and `mesh` refer into the model.
        builder.remove_corner(removed);
    } else {
        erase_mesh_outputs(mappings.mesh_vertices.lines, id,
                           mesh.nb_vertices());
        erase_mesh_outputs(mappings.mesh_elements.lines, id, mesh.nb_edges());
        builder.remove_line(removed);
    }
}

template <ComponentKind kind, typename Model>
void replace_components(const Model& model, ModelBuilder<Model>& builder,
                        typename TypedModelMappings<Model>::type& mappings,
                        const absl::flat_hash_set<uuid>& initial,
                        absl::Span<const uuid> old_ids, const uuid& new_id,
                        Relationships relationships) {
    // A copy: `old_ids` may view a list the removals change.
    const std::vector<uuid> olds(old_ids.begin(), old_ids.end());
    // For each old id the order is map, transfer, remove, since transfer_relationships reads `old`
    // and would find nothing once it is removed.
    for (const auto& old : olds) {
        map_replaced_component<kind, Model>(mappings, initial, old, new_id);
        if (relationships == Relationships::move) {
            transfer_relationships(model, builder, component<kind>(model, old),
                                   component<kind>(model, new_id));
        }
        // Always ComponentOutputs::erase here, so the inputs that reached `old` now reach only
        // `new_id` through the mapping recorded above.
        remove_mapped_component<kind>(model, builder, mappings, old,
                                      ComponentOutputs::erase);
    }
}

// Emits explicit instantiations of the three templates for one kind and one model, and other files
// link against them. A new kind or model needs its own line below.
#define QUARN_INSTANTIATE_REPLACEMENT(Kind, Model)                             \
    template void map_replaced_component<Kind, Model>(                         \
        TypedModelMappings<Model>::type&, const absl::flat_hash_set<uuid>&,    \
        const uuid&, const uuid&);                                             \
    template void remove_mapped_component<Kind>(                               \
        const Model&, ModelBuilder<Model>&, TypedModelMappings<Model>::type&,  \
        const uuid&, ComponentOutputs);                                        \
    template void replace_components<Kind>(                                    \
        const Model&, ModelBuilder<Model>&, TypedModelMappings<Model>::type&,  \
        const absl::flat_hash_set<uuid>&, absl::Span<const uuid>, const uuid&, \
        Relationships)

QUARN_INSTANTIATE_REPLACEMENT(ComponentKind::corner, Section);
QUARN_INSTANTIATE_REPLACEMENT(ComponentKind::corner, BRep);
QUARN_INSTANTIATE_REPLACEMENT(ComponentKind::line, Section);
QUARN_INSTANTIATE_REPLACEMENT(ComponentKind::line, BRep);
} // namespace internal
} // namespace quarn
