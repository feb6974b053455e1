/*
 * Deletes the vertices that no element of a component mesh uses, and carries that deletion into
 * the vertex mapping and the model's unique vertex registrations. Each deleted vertex is first
 * recorded against the old numbering. Then the renumbering is recorded and the registrations are
 * updated, so the model's lookups stay valid while replacements are being found.
 */
#include <quarn/conversion/topology/detail/isolated_vertices.h>

#include <vector>

#include <quarn/conversion/topology/detail/mesh_mappings.h>
#include <quarn/mesh/vertex_set_builder.h>

namespace quarn {
namespace internal {
template <typename Model>
index_t delete_isolated_component_vertices(
    const Model& model, ModelBuilder<Model>& builder,
    VertexSetBuilder& mesh_builder, const ComponentID& component,
    GenericMapping<MeshVertex>& vertex_mapping, bool is_initial) {
    // old2new gives each old vertex its new index, or NO_ID when it is deleted.
    const auto old2new = mesh_builder.delete_isolated_vertices();
    std::vector<index_t> deleted;
    for (index_t vertex = 0; vertex < old2new.size(); ++vertex) {
        if (old2new[vertex] == NO_ID) {
            deleted.push_back(vertex);
        }
    }
    // With no deletion, neither the mapping nor the registrations are touched.
    if (deleted.empty()) {
        return 0;
    }
    const auto& id = component.id();
    // Mappings are updated in the old numbering, then renumbered.
    for (const auto vertex : deleted) {
        // Registrations are still in the old numbering here, which is why update_unique_vertices
        // runs last.
        const auto unique_vertex = model.unique_vertex({component, vertex});
        std::vector<MeshVertex> kept;
        if (unique_vertex != NO_ID) {
            // The replacement is the first vertex of this same component, on the same unique
            // vertex, that survives the deletion; that vertex is kept as itself in the mapping.
            for (const auto sibling :
                 model.component_mesh_vertices(unique_vertex, id)) {
                if (old2new[sibling] != NO_ID) {
                    kept.emplace_back(id, sibling);
                    keep_identity(vertex_mapping, kept.front(), is_initial);
                    break;
                }
            }
        }
        // An empty `kept` records the vertex as gone with no replacement.
        record_replacement<MeshVertex>(vertex_mapping, {id, vertex}, kept,
                                       is_initial);
    }
    record_renumbering<MeshVertex>(vertex_mapping, id, old2new, is_initial);
    builder.update_unique_vertices(component, old2new);
    return static_cast<index_t>(deleted.size());
}

template QUARN_CONVERSION_API index_t delete_isolated_component_vertices(
    const Section&, SectionBuilder&, VertexSetBuilder&, const ComponentID&,
    GenericMapping<MeshVertex>&, bool);
template QUARN_CONVERSION_API index_t delete_isolated_component_vertices(
    const BRep&, BRepBuilder&, VertexSetBuilder&, const ComponentID&,
    GenericMapping<MeshVertex>&, bool);
} // namespace internal
} // namespace quarn
