/*
 * Implements BRep's block storage and queries, and the BRepBuilder that edits them. Blocks live in
 * a ComponentStore inside the private Impl, while corners, lines, surfaces and relations come from
 * ComponentModel<3>. Block queries take the ids from the generic relation queries and filter them
 * down to one component kind. Every lookup passes its own operation name, so the store can name
 * the operation in errors. Builders reach the store through friendship, so BRep itself offers only
 * reads and modifiable_block.
 */
#include <quarn/model/brep.h>

#include <quarn/model/brep_builder.h>
#include <quarn/model/detail/component_model_impl.h>
#include <quarn/model/detail/component_store.h>

namespace quarn {
class BRep::Impl {
public:
    detail::ComponentStore<Block<3>> blocks;
};

BRep::BRep() : impl_(std::make_unique<Impl>()) {}
BRep::~BRep() = default;
// Moving transfers impl_ whole, so a moved-from BRep holds a null impl_ and must not be queried.
BRep::BRep(BRep&&) noexcept = default;
BRep& BRep::operator=(BRep&&) noexcept = default;

index_t BRep::nb_blocks() const {
    return impl_->blocks.size();
}

bool BRep::has_block(const uuid& id) const {
    return impl_->blocks.contains(id);
}

const Block<3>& BRep::block(const uuid& id) const {
    return impl_->blocks.at(id, "BRep::block");
}

Block<3>& BRep::modifiable_block(const uuid& id) {
    return impl_->blocks.modifiable(id, "BRep::modifiable_block");
}

ComponentRange<Block<3>> BRep::blocks() const {
    return impl_->blocks.range();
}

ComponentRange<Surface<3>> BRep::boundaries(const Block<3>& block) const {
    // The relation query yields ids of components bounding the block; filter keeps those found
    // among the model's surfaces.
    return filter(boundaries(block.id()), components().surfaces);
}

ComponentRange<Block<3>> BRep::incidences(const Surface<3>& surface) const {
    // filter keeps only the incident ids present in this model's block store.
    return filter(incidences(surface.id()), impl_->blocks);
}

ComponentRange<Corner<3>> BRep::internal_corners(const Block<3>& block) const {
    return filter(internals(block.id()), components().corners);
}

ComponentRange<Line<3>> BRep::internal_lines(const Block<3>& block) const {
    return filter(internals(block.id()), components().lines);
}

ComponentRange<Surface<3>>
BRep::internal_surfaces(const Block<3>& block) const {
    return filter(internals(block.id()), components().surfaces);
}

ComponentRange<Block<3>> BRep::embedding_blocks(const Corner<3>& corner) const {
    return filter(embeddings(corner.id()), impl_->blocks);
}

ComponentRange<Block<3>> BRep::embedding_blocks(const Line<3>& line) const {
    return filter(embeddings(line.id()), impl_->blocks);
}

ComponentRange<Block<3>>
BRep::embedding_blocks(const Surface<3>& surface) const {
    return filter(embeddings(surface.id()), impl_->blocks);
}

index_t BRep::nb_embedding_blocks(const Surface<3>& surface) const {
    // Counts by building the filtered range, so it costs one pass over the surface's embeddings.
    return embedding_blocks(surface).size();
}

bool BRep::is_boundary(const Surface<3>& surface, const Block<3>& block) const {
    return is_boundary(surface.id(), block.id());
}

bool BRep::is_internal(const Surface<3>& surface, const Block<3>& block) const {
    return is_internal(surface.id(), block.id());
}

BRepBuilder::BRepBuilder(BRep& brep)
    : ComponentModelBuilder<3>(brep), brep_(brep) {}

const uuid& BRepBuilder::add_block() {
    return add_block(uuid{});
}

const uuid& BRepBuilder::add_block(const uuid& id) {
    // Checked before a mesh is created, so a uuid already in use throws without building a mesh.
    brep_.impl_->blocks.check_free(id, "BRepBuilder::add_block");
    return brep_.impl_->blocks
        .add(std::make_unique<Block<3>>(id, SolidMesh<3>::create()),
             "BRepBuilder::add_block")
        .id();
}

const uuid& BRepBuilder::add_block(const MeshImpl& impl) {
    return add_block(uuid{}, impl);
}

const uuid& BRepBuilder::add_block(const uuid& id, const MeshImpl& impl) {
    brep_.impl_->blocks.check_free(id, "BRepBuilder::add_block");
    return brep_.impl_->blocks
        .add(std::make_unique<Block<3>>(id, SolidMesh<3>::create(impl)),
             "BRepBuilder::add_block")
        .id();
}

void BRepBuilder::remove_block(const Block<3>& block) {
    const auto id = block.id();
    // This lookup throws for a block not in this model before anything is detached, so the model
    // is left unchanged on failure.
    brep_.impl_->blocks.at(id, "BRepBuilder::remove_block");
    // Relations and registrations are dropped while the block still exists in the store.
    detach_component(id);
    brep_.impl_->blocks.remove(id, "BRepBuilder::remove_block");
}

std::unique_ptr<SolidMesh<3>>
BRepBuilder::update_block_mesh(const Block<3>& block,
                               std::unique_ptr<SolidMesh<3>> mesh) {
    // modifiable throws for an absent block; the old mesh is handed back to the caller.
    return detail::ComponentStore<Block<3>>::replace_mesh(
        brep_.impl_->blocks.modifiable(block.id(),
                                       "BRepBuilder::update_block_mesh"),
        std::move(mesh));
}

std::unique_ptr<SolidMeshBuilder<3>>
BRepBuilder::block_mesh_builder(const uuid& id) {
    // The builder edits the block's current mesh; after update_block_mesh it still refers to the
    // mesh that was swapped out.
    return SolidMeshBuilder<3>::create(
        brep_.impl_->blocks.modifiable(id, "BRepBuilder::block_mesh_builder")
            .modifiable_mesh());
}

void BRepBuilder::set_block_name(const uuid& id, std::string_view name) {
    IdentifierBuilder{
        brep_.impl_->blocks.modifiable(id, "BRepBuilder::set_block_name")}
        .set_name(name);
}

void BRepBuilder::set_block_active(const uuid& id, bool active) {
    detail::ComponentStore<Block<3>>::set_active(
        brep_.impl_->blocks.modifiable(id, "BRepBuilder::set_block_active"),
        active);
}

void BRepBuilder::add_surface_in_model_boundary(
    const Surface<3>& surface, const ModelBoundary<3>& boundary) {
    add_item_in_model_boundary(surface, boundary);
}

void BRepBuilder::add_surface_block_boundary_relationship(
    const Surface<3>& surface, const Block<3>& block) {
    // Recorded as surface bounds block; BRep::boundaries and incidences read this relation back.
    add_boundary_relation(surface.component_id(), block.component_id());
}

void BRepBuilder::add_surface_block_internal_relationship(
    const Surface<3>& surface, const Block<3>& block) {
    // Internal relations are read back by internal_surfaces and embedding_blocks.
    add_internal_relation(surface.component_id(), block.component_id());
}

void BRepBuilder::add_line_block_internal_relationship(const Line<3>& line,
                                                       const Block<3>& block) {
    add_internal_relation(line.component_id(), block.component_id());
}

void BRepBuilder::add_corner_block_internal_relationship(
    const Corner<3>& corner, const Block<3>& block) {
    add_internal_relation(corner.component_id(), block.component_id());
}
} // namespace quarn
