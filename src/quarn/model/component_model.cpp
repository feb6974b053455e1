/*
 * Implements ComponentModel, the read side of a 2D or 3D model, over a private Impl that holds one
 * component store per type. A macro generates the per-type count, presence test, lookup and range,
 * each reading its store directly. Typed relationship queries ask the inherited Relationships for
 * related ComponentIDs. They then pass them through filter, which keeps those of the wanted type
 * in relation order and resolves each through its store. Tests between two components forward
 * their uuids unchanged.
 */
#include <quarn/model/component_model.h>

#include <quarn/model/detail/component_model_impl.h>

namespace quarn {
// The special members are defined here, where Impl is complete, because std::unique_ptr<Impl> must
// see the full type to destroy the object it owns.
template <index_t dimension>
ComponentModel<dimension>::ComponentModel() : impl_(std::make_unique<Impl>()) {}

template <index_t dimension>
ComponentModel<dimension>::~ComponentModel() = default;

template <index_t dimension>
ComponentModel<dimension>::ComponentModel(ComponentModel&&) noexcept = default;

template <index_t dimension>
ComponentModel<dimension>&
ComponentModel<dimension>::operator=(ComponentModel&&) noexcept = default;

// The lookup's label comes from literal concatenation, so corner gives "Model::corner"; nb_
// converts the store's size to index_t.
#define QUARN_COMPONENT_ACCESSORS(Type, name, store)                           \
    template <index_t dimension>                                               \
    index_t ComponentModel<dimension>::nb_##store() const {                    \
        return impl_->store.size();                                            \
    }                                                                          \
    template <index_t dimension>                                               \
    bool ComponentModel<dimension>::has_##name(const uuid& id) const {         \
        return impl_->store.contains(id);                                      \
    }                                                                          \
    template <index_t dimension>                                               \
    const Type<dimension>& ComponentModel<dimension>::name(const uuid& id)     \
        const {                                                                \
        return impl_->store.at(id, "Model::" #name);                           \
    }                                                                          \
    template <index_t dimension>                                               \
    ComponentRange<Type<dimension>> ComponentModel<dimension>::store() const { \
        return impl_->store.range();                                           \
    }

QUARN_COMPONENT_ACCESSORS(Corner, corner, corners)
QUARN_COMPONENT_ACCESSORS(Line, line, lines)
QUARN_COMPONENT_ACCESSORS(Surface, surface, surfaces)
QUARN_COMPONENT_ACCESSORS(ModelBoundary, model_boundary, model_boundaries)
QUARN_COMPONENT_ACCESSORS(CornerCollection, corner_collection,
                          corner_collections)
QUARN_COMPONENT_ACCESSORS(LineCollection, line_collection, line_collections)
QUARN_COMPONENT_ACCESSORS(SurfaceCollection, surface_collection,
                          surface_collections)
#undef QUARN_COMPONENT_ACCESSORS

template <index_t dimension>
Surface<dimension>&
ComponentModel<dimension>::modifiable_surface(const uuid& id) {
    // Surfaces are the only type with a mutable accessor here; it returns the stored surface
    // itself, so edits apply in place.
    return impl_->surfaces.modifiable(id, "Model::modifiable_surface");
}

template <index_t dimension>
ComponentRange<Corner<dimension>>
ComponentModel<dimension>::boundaries(const Line<dimension>& line) const {
    // boundaries(id) lists related ComponentIDs of any type. filter drops all but the corners and
    // resolves each with the corner store's at, so a related corner missing from the store fails
    // there rather than being skipped.
    return filter(boundaries(line.id()), impl_->corners);
}

template <index_t dimension>
ComponentRange<Line<dimension>>
ComponentModel<dimension>::boundaries(const Surface<dimension>& surface) const {
    return filter(boundaries(surface.id()), impl_->lines);
}

template <index_t dimension>
ComponentRange<Line<dimension>>
ComponentModel<dimension>::incidences(const Corner<dimension>& corner) const {
    return filter(incidences(corner.id()), impl_->lines);
}

template <index_t dimension>
ComponentRange<Surface<dimension>>
ComponentModel<dimension>::incidences(const Line<dimension>& line) const {
    return filter(incidences(line.id()), impl_->surfaces);
}

template <index_t dimension>
ComponentRange<Corner<dimension>>
ComponentModel<dimension>::internal_corners(const Line<dimension>& line) const {
    // Internals of one component can mix types, so several queries share one list. With internals
    // [corner c1, line l1, corner c2], internal_corners gives c1, c2 and internal_lines gives l1.
    return filter(internals(line.id()), impl_->corners);
}

template <index_t dimension>
ComponentRange<Corner<dimension>> ComponentModel<dimension>::internal_corners(
    const Surface<dimension>& surface) const {
    return filter(internals(surface.id()), impl_->corners);
}

template <index_t dimension>
ComponentRange<Line<dimension>> ComponentModel<dimension>::internal_lines(
    const Surface<dimension>& surface) const {
    return filter(internals(surface.id()), impl_->lines);
}

template <index_t dimension>
index_t ComponentModel<dimension>::nb_internal_lines(
    const Surface<dimension>& surface) const {
    // Counts by building the whole filtered range, so each call allocates and resolves every
    // internal line.
    return internal_lines(surface).size();
}

template <index_t dimension>
ComponentRange<Line<dimension>> ComponentModel<dimension>::embedding_lines(
    const Corner<dimension>& corner) const {
    // embeddings(corner) can hold both lines and surfaces; this query and embedding_surfaces each
    // keep one type.
    return filter(embeddings(corner.id()), impl_->lines);
}

template <index_t dimension>
ComponentRange<Surface<dimension>>
ComponentModel<dimension>::embedding_surfaces(
    const Corner<dimension>& corner) const {
    return filter(embeddings(corner.id()), impl_->surfaces);
}

template <index_t dimension>
index_t ComponentModel<dimension>::nb_embedding_surfaces(
    const Corner<dimension>& corner) const {
    return embedding_surfaces(corner).size();
}

template <index_t dimension>
ComponentRange<Surface<dimension>>
ComponentModel<dimension>::embedding_surfaces(
    const Line<dimension>& line) const {
    return filter(embeddings(line.id()), impl_->surfaces);
}

template <index_t dimension>
index_t ComponentModel<dimension>::nb_embedding_surfaces(
    const Line<dimension>& line) const {
    return embedding_surfaces(line).size();
}

template <index_t dimension>
bool ComponentModel<dimension>::is_boundary(const Corner<dimension>& corner,
                                            const Line<dimension>& line) const {
    // Calls the uuid overload that the header's using declarations bring in from Relationships;
    // the typed overloads only restrict which pairs may be asked.
    return is_boundary(corner.id(), line.id());
}

template <index_t dimension>
bool ComponentModel<dimension>::is_boundary(
    const Line<dimension>& line, const Surface<dimension>& surface) const {
    return is_boundary(line.id(), surface.id());
}

template <index_t dimension>
bool ComponentModel<dimension>::is_internal(const Corner<dimension>& corner,
                                            const Line<dimension>& line) const {
    return is_internal(corner.id(), line.id());
}

template <index_t dimension>
bool ComponentModel<dimension>::is_internal(
    const Corner<dimension>& corner, const Surface<dimension>& surface) const {
    return is_internal(corner.id(), surface.id());
}

template <index_t dimension>
bool ComponentModel<dimension>::is_internal(
    const Line<dimension>& line, const Surface<dimension>& surface) const {
    return is_internal(line.id(), surface.id());
}

template <index_t dimension>
ComponentRange<typename ComponentModel<dimension>::BoundaryItem>
ComponentModel<dimension>::model_boundary_items(
    const ModelBoundary<dimension>& boundary) const {
    // if constexpr instantiates only the branch for this dimension, so each instantiation returns
    // a range of BoundaryItem: lines for 2, surfaces for 3. The discarded branch would not convert
    // to that type.
    if constexpr (dimension == 2) {
        return filter(items(boundary.id()), impl_->lines);
    } else {
        return filter(items(boundary.id()), impl_->surfaces);
    }
}

template <index_t dimension>
ComponentRange<Corner<dimension>>
ComponentModel<dimension>::corner_collection_items(
    const CornerCollection<dimension>& collection) const {
    // Reads what add_item_in_collection recorded for the collection and keeps the corner entries.
    return filter(items(collection.id()), impl_->corners);
}

template <index_t dimension>
ComponentRange<Line<dimension>>
ComponentModel<dimension>::line_collection_items(
    const LineCollection<dimension>& collection) const {
    return filter(items(collection.id()), impl_->lines);
}

template <index_t dimension>
ComponentRange<Surface<dimension>>
ComponentModel<dimension>::surface_collection_items(
    const SurfaceCollection<dimension>& collection) const {
    return filter(items(collection.id()), impl_->surfaces);
}

// Only dimensions 2 and 3 get definitions; ComponentModel of any other dimension would not link.
template class ComponentModel<2>;
template class ComponentModel<3>;
} // namespace quarn
