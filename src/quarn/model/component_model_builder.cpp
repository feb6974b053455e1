/*
 * Implements ComponentModelBuilder, the write side of ComponentModel. It reaches into the model's
 * Impl stores as a friend and shares the model with its RelationshipsBuilder and
 * VertexIdentifierBuilder bases. Adders build a component, with a new mesh for corners, lines and
 * surfaces, and give the store ownership of it. Each remove_ first copies the id, because the
 * component reference dies when the store erases it. It then calls the store's at, so an id absent
 * from this model fails before detach_component runs, and only then removes the component from the
 * store. Relationship and collection edits pass typed ComponentIDs, which ComponentModel's filter
 * later sorts by type.
 */
#include <quarn/model/component_model_builder.h>

#include <quarn/model/detail/component_model_impl.h>

namespace quarn {
// Both bases and model_ refer to the one model, so changes made through any of them are seen by
// the others; the builder keeps a reference and must not outlive the model.
template <index_t dimension>
ComponentModelBuilder<dimension>::ComponentModelBuilder(
    ComponentModel<dimension>& model)
    : RelationshipsBuilder(model), VertexIdentifierBuilder(model),
      model_(model) {}

// Gives the id to both base builders before the store erases the component.
template <index_t dimension>
void ComponentModelBuilder<dimension>::detach_component(const uuid& id) {
    // Runs before the store removal, while the id still names a component in the model.
    remove_component(id);
    unregister_component(id);
}

namespace {
// Shared by the corner, line and surface adders; operation is the label passed along at each store
// call.
template <typename Component, typename Store>
const uuid& add_mesh_component(Store& store, const uuid& id,
                               const MeshImpl* impl, const char* operation) {
    using Mesh = typename Component::Mesh;
    // The id is checked before the mesh is created, so a taken id fails without building a mesh.
    store.check_free(id, operation);
    // A null impl gives the default mesh; otherwise the mesh is created from the given
    // implementation.
    auto mesh = impl ? Mesh::create(*impl) : Mesh::create();
    // The store takes ownership through the unique_ptr, and the id returned is read from what add
    // gives back.
    return store
        .add(std::make_unique<Component>(id, std::move(mesh)), operation)
        .id();
}

template <typename Component, typename Store>
const uuid& add_plain_component(Store& store, const uuid& id,
                                const char* operation) {
    // Same path for components without a mesh: built from the id alone and handed to the store.
    return store.add(std::make_unique<Component>(id), operation).id();
}
} // namespace

// Adders of the components with a mesh.
#define QUARN_ADD_MESH_COMPONENT(Type, name, store)                            \
    template <index_t dimension>                                               \
    const uuid& ComponentModelBuilder<dimension>::add_##name() {               \
        return add_##name(uuid{});                                             \
    }                                                                          \
    template <index_t dimension>                                               \
    const uuid& ComponentModelBuilder<dimension>::add_##name(const uuid& id) { \
        return add_mesh_component<Type<dimension>>(                            \
            model_.impl_->store, id, nullptr, "ModelBuilder::add_" #name);     \
    }                                                                          \
    template <index_t dimension>                                               \
    const uuid& ComponentModelBuilder<dimension>::add_##name(                  \
        const MeshImpl& impl) {                                                \
        return add_##name(uuid{}, impl);                                       \
    }                                                                          \
    template <index_t dimension>                                               \
    const uuid& ComponentModelBuilder<dimension>::add_##name(                  \
        const uuid& id, const MeshImpl& impl) {                                \
        return add_mesh_component<Type<dimension>>(                            \
            model_.impl_->store, id, &impl, "ModelBuilder::add_" #name);       \
    }

// Each expansion gives four adders. The ones without an id pass a default-constructed uuid to the
// id overloads, which alone call add_mesh_component, with or without an impl.
QUARN_ADD_MESH_COMPONENT(Corner, corner, corners)
QUARN_ADD_MESH_COMPONENT(Line, line, lines)
QUARN_ADD_MESH_COMPONENT(Surface, surface, surfaces)
#undef QUARN_ADD_MESH_COMPONENT

// Adders, removers and name setters of every component type.
#define QUARN_COMPONENT_EDITS(Type, name, store)                               \
    template <index_t dimension>                                               \
    void ComponentModelBuilder<dimension>::remove_##name(                      \
        const Type<dimension>& component) {                                    \
        const auto id = component.id();                                        \
        model_.impl_->store.at(id, "ModelBuilder::remove_" #name);             \
        detach_component(id);                                                  \
        model_.impl_->store.remove(id, "ModelBuilder::remove_" #name);         \
    }                                                                          \
    template <index_t dimension>                                               \
    void ComponentModelBuilder<dimension>::set_##name##_name(                  \
        const uuid& id, std::string_view name) {                               \
        IdentifierBuilder{                                                     \
            model_.impl_->store.modifiable(id, "ModelBuilder::set_name")}      \
            .set_name(name);                                                   \
    }

#define QUARN_PLAIN_COMPONENT_EDITS(Type, name, store)                         \
    QUARN_COMPONENT_EDITS(Type, name, store)                                   \
    template <index_t dimension>                                               \
    const uuid& ComponentModelBuilder<dimension>::add_##name() {               \
        return add_##name(uuid{});                                             \
    }                                                                          \
    template <index_t dimension>                                               \
    const uuid& ComponentModelBuilder<dimension>::add_##name(const uuid& id) { \
        return add_plain_component<Type<dimension>>(                           \
            model_.impl_->store, id, "ModelBuilder::add_" #name);              \
    }

#define QUARN_MESH_COMPONENT_EDITS(Type, name, store, Mesh, MeshBuilder)       \
    QUARN_COMPONENT_EDITS(Type, name, store)                                   \
    template <index_t dimension>                                               \
    std::unique_ptr<Mesh<dimension>>                                           \
        ComponentModelBuilder<dimension>::update_##name##_mesh(                \
            const Type<dimension>& component,                                  \
            std::unique_ptr<Mesh<dimension>> mesh) {                           \
        auto& stored = model_.impl_->store.modifiable(                         \
            component.id(), "ModelBuilder::update_" #name "_mesh");            \
        return detail::ComponentStore<Type<dimension>>::replace_mesh(          \
            stored, std::move(mesh));                                          \
    }                                                                          \
    template <index_t dimension>                                               \
    std::unique_ptr<MeshBuilder<dimension>>                                    \
        ComponentModelBuilder<dimension>::name##_mesh_builder(                 \
            const uuid& id) {                                                  \
        return MeshBuilder<dimension>::create(                                 \
            model_.impl_->store                                                \
                .modifiable(id, "ModelBuilder::" #name "_mesh_builder")        \
                .modifiable_mesh());                                           \
    }                                                                          \
    template <index_t dimension>                                               \
    void ComponentModelBuilder<dimension>::set_##name##_active(const uuid& id, \
                                                               bool active) {  \
        detail::ComponentStore<Type<dimension>>::set_active(                   \
            model_.impl_->store.modifiable(id, "ModelBuilder::set_active"),    \
            active);                                                           \
    }

QUARN_MESH_COMPONENT_EDITS(Corner, corner, corners, PointSet, PointSetBuilder)
QUARN_MESH_COMPONENT_EDITS(Line, line, lines, EdgedCurve, EdgedCurveBuilder)
QUARN_MESH_COMPONENT_EDITS(Surface, surface, surfaces, SurfaceMesh,
                           SurfaceMeshBuilder)
QUARN_PLAIN_COMPONENT_EDITS(ModelBoundary, model_boundary, model_boundaries)
QUARN_PLAIN_COMPONENT_EDITS(CornerCollection, corner_collection,
                            corner_collections)
QUARN_PLAIN_COMPONENT_EDITS(LineCollection, line_collection, line_collections)
QUARN_PLAIN_COMPONENT_EDITS(SurfaceCollection, surface_collection,
                            surface_collections)
#undef QUARN_MESH_COMPONENT_EDITS
#undef QUARN_PLAIN_COMPONENT_EDITS
#undef QUARN_COMPONENT_EDITS

template <index_t dimension>
void ComponentModelBuilder<dimension>::add_corner_in_corner_collection(
    const Corner<dimension>& corner,
    const CornerCollection<dimension>& collection) {
    // Passes component_id() rather than id(), so the entry keeps its type; corner_collection_items
    // then keeps only corner entries.
    add_item_in_collection(corner.component_id(), collection.component_id());
}

template <index_t dimension>
void ComponentModelBuilder<dimension>::add_line_in_line_collection(
    const Line<dimension>& line, const LineCollection<dimension>& collection) {
    add_item_in_collection(line.component_id(), collection.component_id());
}

template <index_t dimension>
void ComponentModelBuilder<dimension>::add_surface_in_surface_collection(
    const Surface<dimension>& surface,
    const SurfaceCollection<dimension>& collection) {
    // Same relation as for corners and lines; surface_collection_items filters it to surfaces.
    add_item_in_collection(surface.component_id(), collection.component_id());
}

template <index_t dimension>
void ComponentModelBuilder<dimension>::add_item_in_model_boundary(
    const BoundaryItem& item, const ModelBoundary<dimension>& boundary) {
    // Model boundaries reuse the collection relation, which is why model_boundary_items reads
    // items(); BoundaryItem makes the item a line in 2D and a surface in 3D.
    add_item_in_collection(item.component_id(), boundary.component_id());
}

template <index_t dimension>
void ComponentModelBuilder<dimension>::add_corner_line_boundary_relationship(
    const Corner<dimension>& corner, const Line<dimension>& line) {
    // Corner first, line second, the order is_boundary(corner, line) takes.
    add_boundary_relation(corner.component_id(), line.component_id());
}

template <index_t dimension>
void ComponentModelBuilder<dimension>::add_corner_line_internal_relationship(
    const Corner<dimension>& corner, const Line<dimension>& line) {
    // Corner first, as in is_internal(corner, line).
    add_internal_relation(corner.component_id(), line.component_id());
}

template <index_t dimension>
void ComponentModelBuilder<dimension>::add_corner_surface_internal_relationship(
    const Corner<dimension>& corner, const Surface<dimension>& surface) {
    add_internal_relation(corner.component_id(), surface.component_id());
}

template <index_t dimension>
void ComponentModelBuilder<dimension>::add_line_surface_boundary_relationship(
    const Line<dimension>& line, const Surface<dimension>& surface) {
    // Line first, surface second, as in is_boundary(line, surface).
    add_boundary_relation(line.component_id(), surface.component_id());
}

template <index_t dimension>
void ComponentModelBuilder<dimension>::add_line_surface_internal_relationship(
    const Line<dimension>& line, const Surface<dimension>& surface) {
    add_internal_relation(line.component_id(), surface.component_id());
}

// Instantiated for dimensions 2 and 3, the same two as ComponentModel.
template class ComponentModelBuilder<2>;
template class ComponentModelBuilder<3>;
} // namespace quarn
