#pragma once

#include <memory>
#include <type_traits>

#include <quarn/model/component_collections.h>
#include <quarn/model/component_range.h>
#include <quarn/model/detail/component_store.h>
#include <quarn/model/corner.h>
#include <quarn/model/line.h>
#include <quarn/model/model_boundary.h>
#include <quarn/model/relationships.h>
#include <quarn/model/surface.h>
#include <quarn/model/vertex_identifier.h>

namespace quarn {
template <index_t dimension>
class ComponentModelBuilder;

// What Section and BRep share: corners, lines, surfaces, model boundaries
// and collections, their relationships and the unique vertices tying their
// meshes together.
//
// Ranges list components in creation order; removing a component keeps the
// order of the others. Lookups by uuid throw OpenQuarnModelException (kind
// 0) when the component does not exist. Typed relationship queries list the
// related components of one type in the creation order of the relations.
template <index_t dimension>
class QUARN_MODEL_API ComponentModel : public Relationships,
                                       public VertexIdentifier {
public:
    // Items of the model boundaries: lines in 2D, surfaces in 3D.
    using BoundaryItem =
        std::conditional_t<dimension == 2, Line<dimension>, Surface<dimension>>;

    ComponentModel();
    ~ComponentModel();
    ComponentModel(ComponentModel&&) noexcept;
    ComponentModel& operator=(ComponentModel&&) noexcept;

    // Returns the number of components of each type.
    index_t nb_corners() const;
    index_t nb_lines() const;
    index_t nb_surfaces() const;
    index_t nb_model_boundaries() const;
    index_t nb_corner_collections() const;
    index_t nb_line_collections() const;
    index_t nb_surface_collections() const;

    // Tell whether a component of the type has uuid `id`.
    bool has_corner(const uuid& id) const;
    bool has_line(const uuid& id) const;
    bool has_surface(const uuid& id) const;
    bool has_model_boundary(const uuid& id) const;
    bool has_corner_collection(const uuid& id) const;
    bool has_line_collection(const uuid& id) const;
    bool has_surface_collection(const uuid& id) const;

    // Return the component `id`; throw when absent.
    const Corner<dimension>& corner(const uuid& id) const;
    const Line<dimension>& line(const uuid& id) const;
    const Surface<dimension>& surface(const uuid& id) const;
    const ModelBoundary<dimension>& model_boundary(const uuid& id) const;
    const CornerCollection<dimension>& corner_collection(const uuid& id) const;
    const LineCollection<dimension>& line_collection(const uuid& id) const;
    const SurfaceCollection<dimension>&
    surface_collection(const uuid& id) const;

    // Returns the surface `id` for editing its mesh; throws when absent.
    Surface<dimension>& modifiable_surface(const uuid& id);

    // Return the components of each type in creation order.
    ComponentRange<Corner<dimension>> corners() const;
    ComponentRange<Line<dimension>> lines() const;
    ComponentRange<Surface<dimension>> surfaces() const;
    ComponentRange<ModelBoundary<dimension>> model_boundaries() const;
    ComponentRange<CornerCollection<dimension>> corner_collections() const;
    ComponentRange<LineCollection<dimension>> line_collections() const;
    ComponentRange<SurfaceCollection<dimension>> surface_collections() const;

    using Relationships::boundaries;
    using Relationships::embeddings;
    using Relationships::incidences;
    using Relationships::internals;
    using Relationships::is_boundary;
    using Relationships::is_internal;
    using Relationships::items;

    // Returns the corners bounding `line`.
    ComponentRange<Corner<dimension>>
    boundaries(const Line<dimension>& line) const;

    // Returns the lines bounding `surface`.
    ComponentRange<Line<dimension>>
    boundaries(const Surface<dimension>& surface) const;

    // Returns the lines `corner` bounds.
    ComponentRange<Line<dimension>>
    incidences(const Corner<dimension>& corner) const;

    // Returns the surfaces `line` bounds.
    ComponentRange<Surface<dimension>>
    incidences(const Line<dimension>& line) const;

    // Returns the corners internal to `line`.
    ComponentRange<Corner<dimension>>
    internal_corners(const Line<dimension>& line) const;

    // Returns the corners internal to `surface`.
    ComponentRange<Corner<dimension>>
    internal_corners(const Surface<dimension>& surface) const;

    // Returns the lines internal to `surface`.
    ComponentRange<Line<dimension>>
    internal_lines(const Surface<dimension>& surface) const;
    index_t nb_internal_lines(const Surface<dimension>& surface) const;

    // Returns the lines `corner` is internal to.
    ComponentRange<Line<dimension>>
    embedding_lines(const Corner<dimension>& corner) const;

    // Returns the surfaces `corner` is internal to.
    ComponentRange<Surface<dimension>>
    embedding_surfaces(const Corner<dimension>& corner) const;
    index_t nb_embedding_surfaces(const Corner<dimension>& corner) const;

    // Returns the surfaces `line` is internal to.
    ComponentRange<Surface<dimension>>
    embedding_surfaces(const Line<dimension>& line) const;
    index_t nb_embedding_surfaces(const Line<dimension>& line) const;

    // Tell whether the first component bounds the second.
    bool is_boundary(const Corner<dimension>& corner,
                     const Line<dimension>& line) const;
    bool is_boundary(const Line<dimension>& line,
                     const Surface<dimension>& surface) const;

    // Tell whether the first component is internal to the second.
    bool is_internal(const Corner<dimension>& corner,
                     const Line<dimension>& line) const;
    bool is_internal(const Corner<dimension>& corner,
                     const Surface<dimension>& surface) const;
    bool is_internal(const Line<dimension>& line,
                     const Surface<dimension>& surface) const;

    // Returns the items of a model boundary, in insertion order.
    ComponentRange<BoundaryItem>
    model_boundary_items(const ModelBoundary<dimension>& boundary) const;

    // Return the items of a collection, in insertion order.
    ComponentRange<Corner<dimension>> corner_collection_items(
        const CornerCollection<dimension>& collection) const;
    ComponentRange<Line<dimension>>
    line_collection_items(const LineCollection<dimension>& collection) const;
    ComponentRange<Surface<dimension>> surface_collection_items(
        const SurfaceCollection<dimension>& collection) const;

protected:
    // Keeps the related components of the store's type, in order.
    template <typename Component>
    static ComponentRange<Component>
    filter(const std::vector<ComponentID>& related,
           const detail::ComponentStore<Component>& store) {
        std::vector<const Component*> list;
        for (const auto& component : related) {
            if (component.type() == Component::component_type_static()) {
                list.push_back(
                    &store.at(component.id(), "ComponentModel::filter"));
            }
        }
        return ComponentRange<Component>{std::move(list)};
    }

    class Impl;

    // Returns the component storage (see detail/component_model_impl.h).
    const Impl& components() const { return *impl_; }

private:
    friend class ComponentModelBuilder<dimension>;

    std::unique_ptr<Impl> impl_;
};
} // namespace quarn
