#pragma once

#include <memory>
#include <string_view>

#include <quarn/mesh/edged_curve_builder.h>
#include <quarn/mesh/point_set_builder.h>
#include <quarn/mesh/surface_mesh_builder.h>
#include <quarn/model/component_model.h>

namespace quarn {
// Edits what Section and BRep share. Every adder returns the new
// component's uuid: a new random one, or exactly the one given. A new
// component is active, unnamed, and has an empty mesh of the type's default
// implementation or of the implementation given.
//
// Removing a component removes its mesh, every relation it takes part in
// (both directions) and every unique-vertex registration of its mesh;
// removing a collection or model boundary keeps its items. Mesh builders
// obtained here are plain mesh editors: callers register renumbered
// vertices themselves (update_unique_vertices).
template <index_t dimension>
class QUARN_MODEL_API ComponentModelBuilder : public RelationshipsBuilder,
                                              public VertexIdentifierBuilder {
public:
    using BoundaryItem = typename ComponentModel<dimension>::BoundaryItem;

    const uuid& add_corner();
    const uuid& add_corner(const uuid& id);
    const uuid& add_corner(const MeshImpl& impl);
    const uuid& add_corner(const uuid& id, const MeshImpl& impl);
    const uuid& add_line();
    const uuid& add_line(const uuid& id);
    const uuid& add_line(const MeshImpl& impl);
    const uuid& add_line(const uuid& id, const MeshImpl& impl);
    const uuid& add_surface();
    const uuid& add_surface(const uuid& id);
    const uuid& add_surface(const MeshImpl& impl);
    const uuid& add_surface(const uuid& id, const MeshImpl& impl);
    const uuid& add_model_boundary();
    const uuid& add_model_boundary(const uuid& id);
    const uuid& add_corner_collection();
    const uuid& add_corner_collection(const uuid& id);
    const uuid& add_line_collection();
    const uuid& add_line_collection(const uuid& id);
    const uuid& add_surface_collection();
    const uuid& add_surface_collection(const uuid& id);

    void remove_corner(const Corner<dimension>& corner);
    void remove_line(const Line<dimension>& line);
    void remove_surface(const Surface<dimension>& surface);
    void remove_model_boundary(const ModelBoundary<dimension>& boundary);
    void
    remove_corner_collection(const CornerCollection<dimension>& collection);
    void remove_line_collection(const LineCollection<dimension>& collection);
    void
    remove_surface_collection(const SurfaceCollection<dimension>& collection);

    // Replace the component's mesh and return the previous one.
    // Registrations of the previous mesh's vertices are left as they are.
    std::unique_ptr<PointSet<dimension>>
    update_corner_mesh(const Corner<dimension>& corner,
                       std::unique_ptr<PointSet<dimension>> mesh);
    std::unique_ptr<EdgedCurve<dimension>>
    update_line_mesh(const Line<dimension>& line,
                     std::unique_ptr<EdgedCurve<dimension>> mesh);
    std::unique_ptr<SurfaceMesh<dimension>>
    update_surface_mesh(const Surface<dimension>& surface,
                        std::unique_ptr<SurfaceMesh<dimension>> mesh);

    // Return a builder of the component's mesh.
    std::unique_ptr<PointSetBuilder<dimension>>
    corner_mesh_builder(const uuid& id);
    std::unique_ptr<EdgedCurveBuilder<dimension>>
    line_mesh_builder(const uuid& id);
    std::unique_ptr<SurfaceMeshBuilder<dimension>>
    surface_mesh_builder(const uuid& id);

    void set_corner_name(const uuid& id, std::string_view name);
    void set_line_name(const uuid& id, std::string_view name);
    void set_surface_name(const uuid& id, std::string_view name);
    void set_model_boundary_name(const uuid& id, std::string_view name);
    void set_corner_collection_name(const uuid& id, std::string_view name);
    void set_line_collection_name(const uuid& id, std::string_view name);
    void set_surface_collection_name(const uuid& id, std::string_view name);

    void set_corner_active(const uuid& id, bool active);
    void set_line_active(const uuid& id, bool active);
    void set_surface_active(const uuid& id, bool active);

    void add_corner_in_corner_collection(
        const Corner<dimension>& corner,
        const CornerCollection<dimension>& collection);
    void
    add_line_in_line_collection(const Line<dimension>& line,
                                const LineCollection<dimension>& collection);
    void add_surface_in_surface_collection(
        const Surface<dimension>& surface,
        const SurfaceCollection<dimension>& collection);
    // Adds a line (Section) or surface (BRep) to a model boundary.
    void add_item_in_model_boundary(const BoundaryItem& item,
                                    const ModelBoundary<dimension>& boundary);

    void add_corner_line_boundary_relationship(const Corner<dimension>& corner,
                                               const Line<dimension>& line);
    void add_corner_line_internal_relationship(const Corner<dimension>& corner,
                                               const Line<dimension>& line);
    void
    add_corner_surface_internal_relationship(const Corner<dimension>& corner,
                                             const Surface<dimension>& surface);
    void
    add_line_surface_boundary_relationship(const Line<dimension>& line,
                                           const Surface<dimension>& surface);
    void
    add_line_surface_internal_relationship(const Line<dimension>& line,
                                           const Surface<dimension>& surface);

protected:
    explicit ComponentModelBuilder(ComponentModel<dimension>& model);

    // Removes a component's relations and registrations (not the component).
    void detach_component(const uuid& id);

private:
    ComponentModel<dimension>& model_;
};
} // namespace quarn
