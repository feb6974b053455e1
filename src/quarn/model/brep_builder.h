#pragma once

#include <memory>
#include <string_view>

#include <quarn/mesh/solid_mesh_builder.h>
#include <quarn/model/brep.h>
#include <quarn/model/component_model_builder.h>

namespace quarn {
// Edits a BRep: what ComponentModelBuilder does, and the blocks.
class QUARN_MODEL_API BRepBuilder : public ComponentModelBuilder<3> {
public:
    explicit BRepBuilder(BRep& brep);

    const uuid& add_block();
    const uuid& add_block(const uuid& id);
    const uuid& add_block(const MeshImpl& impl);
    const uuid& add_block(const uuid& id, const MeshImpl& impl);

    // Removes the block with its mesh, relations and registrations.
    void remove_block(const Block<3>& block);

    // Replaces the block's mesh and returns the previous one.
    std::unique_ptr<SolidMesh<3>>
    update_block_mesh(const Block<3>& block,
                      std::unique_ptr<SolidMesh<3>> mesh);

    // Returns a builder of the block's mesh.
    std::unique_ptr<SolidMeshBuilder<3>> block_mesh_builder(const uuid& id);

    void set_block_name(const uuid& id, std::string_view name);
    void set_block_active(const uuid& id, bool active);

    // Adds `surface` to the model boundary `boundary`.
    void add_surface_in_model_boundary(const Surface<3>& surface,
                                       const ModelBoundary<3>& boundary);

    void add_surface_block_boundary_relationship(const Surface<3>& surface,
                                                 const Block<3>& block);
    void add_surface_block_internal_relationship(const Surface<3>& surface,
                                                 const Block<3>& block);
    void add_line_block_internal_relationship(const Line<3>& line,
                                              const Block<3>& block);
    void add_corner_block_internal_relationship(const Corner<3>& corner,
                                                const Block<3>& block);

private:
    BRep& brep_;
};
} // namespace quarn
