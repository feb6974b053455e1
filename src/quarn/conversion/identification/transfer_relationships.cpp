/*
 * Gives a replacement component the upward relations of the component it replaces. For each kind
 * of relation (the components the old one is internal to, those it bounds, and its collections),
 * the new component gets the same relation. Each one is checked first and added only when missing,
 * so a relation the new component already has is not added twice. The old component's relations
 * stay as they are.
 */
#include <quarn/conversion/identification/transfer_relationships.h>

namespace quarn {
namespace internal {
template <typename Model>
void transfer_relationships(const Model& model, ModelBuilder<Model>& builder,
                            const Component<Model::dim>& old_component,
                            const Component<Model::dim>& new_component) {
    const auto& old_id = old_component.id();
    const auto& new_id = new_component.id();
    // The builder calls take the ComponentID, while the checks use the plain uuid.
    const auto new_cid = new_component.component_id();
    for (const auto& embedding : model.embeddings(old_id)) {
        // Skipping relations that are already present lets several old components pass on the same
        // embedding to one new component without duplicating it.
        if (!model.is_internal(new_id, embedding.id())) {
            builder.add_internal_relation(new_cid, embedding);
        }
    }
    for (const auto& incident : model.incidences(old_id)) {
        if (!model.is_boundary(new_id, incident.id())) {
            builder.add_boundary_relation(new_cid, incident);
        }
    }
    for (const auto& collection : model.collections(old_id)) {
        if (!model.is_item(new_id, collection.id())) {
            builder.add_item_in_collection(new_cid, collection);
        }
    }
}

// Instantiations for Section with 2D components and for BRep with 3D ones.
template QUARN_CONVERSION_API void transfer_relationships(const Section&,
                                                          SectionBuilder&,
                                                          const Component<2>&,
                                                          const Component<2>&);
template QUARN_CONVERSION_API void transfer_relationships(const BRep&,
                                                          BRepBuilder&,
                                                          const Component<3>&,
                                                          const Component<3>&);
} // namespace internal
} // namespace quarn
