/*
 * Holds a ComponentModel's storage as one ComponentStore per component type, from corners to
 * surface collections; each store keeps its components in creation order and finds them by uuid.
 */
#pragma once

#include <quarn/model/component_model.h>
#include <quarn/model/detail/component_store.h>

namespace quarn {
// Storage of a ComponentModel, shared with its builder.
template <index_t dimension>
class ComponentModel<dimension>::Impl {
public:
    detail::ComponentStore<Corner<dimension>> corners;
    detail::ComponentStore<Line<dimension>> lines;
    detail::ComponentStore<Surface<dimension>> surfaces;
    detail::ComponentStore<ModelBoundary<dimension>> model_boundaries;
    detail::ComponentStore<CornerCollection<dimension>> corner_collections;
    detail::ComponentStore<LineCollection<dimension>> line_collections;
    detail::ComponentStore<SurfaceCollection<dimension>> surface_collections;
};
} // namespace quarn
