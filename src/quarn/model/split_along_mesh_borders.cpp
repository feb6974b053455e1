/*
 * Splits mesh vertices where polygons or polyhedra meet without adjacency, and keeps the model's
 * unique-vertex mapping in step with the split. Every path gets a mesh builder from the model
 * builder, calls split_vertex_fans on a component mesh, then calls register_copies.
 * register_copies gives each new vertex the unique vertex of its source and turns the (existing,
 * copy) index pairs into component mesh vertex pairs. repair_non_manifold_vertices handles one
 * surface or block and returns the index pairs, while the Impl classes loop over every surface or
 * block and concatenate the component pairs. Each Impl either borrows a builder or owns one built
 * from the modifiable model.
 */
#include <quarn/model/split_along_mesh_borders.h>

#include <optional>

#include <quarn/mesh/solid_mesh_builder.h>
#include <quarn/mesh/surface_mesh_builder.h>
#include <quarn/model/detail/vertex_fans.h>

namespace {
using quarn::ComponentID;
using quarn::ComponentMeshVertex;
using quarn::index_t;

// Registers each new vertex on the unique vertex of its source.
template <typename Builder>
std::vector<std::pair<ComponentMeshVertex, ComponentMeshVertex>>
register_copies(const quarn::VertexIdentifier& identifier, Builder& builder,
                const ComponentID& component,
                const std::vector<std::pair<index_t, index_t>>& created) {
    std::vector<std::pair<ComponentMeshVertex, ComponentMeshVertex>> pairs;
    for (const auto& [existing, copy] : created) {
        const ComponentMeshVertex source{component, existing};
        const ComponentMeshVertex target{component, copy};
        const auto unique_vertex = identifier.unique_vertex(source);
        // A source without a unique vertex leaves its copy unregistered, but the pair is still
        // returned.
        if (unique_vertex != quarn::NO_ID) {
            builder.set_unique_vertex(target, unique_vertex);
        }
        // Pairs keep the order of `created`.
        pairs.emplace_back(source, target);
    }
    return pairs;
}
} // namespace

namespace quarn {
namespace detail {
template <typename Model>
std::vector<std::pair<index_t, index_t>>
repair_non_manifold_vertices(const Model& model, ModelBuilder<Model>& builder,
                             const Surface<Model::dim>& surface) {
    auto mesh_builder = builder.surface_mesh_builder(surface.id());
    auto created = split_vertex_fans(surface.mesh(), *mesh_builder);
    // The component pairs are dropped here; callers of this function get the raw mesh index pairs.
    register_copies(model, builder, surface.component_id(), created);
    return created;
}

template <typename Model>
std::vector<std::pair<index_t, index_t>>
repair_non_manifold_vertices(Model& model, ModelBuilder<Model>& builder,
                             const Surface<Model::dim>& surface) {
    // The cast selects the const-model overload instead of calling this function again, so both
    // overloads share one body.
    return repair_non_manifold_vertices(static_cast<const Model&>(model),
                                        builder, surface);
}

std::vector<std::pair<index_t, index_t>>
repair_non_manifold_vertices(BRep& model, BRepBuilder& builder,
                             const Block<3>& block) {
    // Same steps as the surface version, on the block's polyhedral mesh.
    auto mesh_builder = builder.block_mesh_builder(block.id());
    auto created = split_vertex_fans(block.mesh(), *mesh_builder);
    register_copies(model, builder, block.component_id(), created);
    return created;
}

template <typename Model>
class SplitAlongSurfaceMeshBorders<Model>::Impl {
public:
    Impl(const Model& model, ModelBuilder<Model>& builder)
        : model_(model), builder_(builder) {}

    // own_builder_ is declared before builder_, so it is constructed first and builder_ can bind
    // to the builder it holds; model_ reads the same model this builder edits.
    explicit Impl(Model& model)
        : model_(model), own_builder_(std::in_place, model),
          builder_(*own_builder_) {}

    std::vector<std::pair<ComponentMeshVertex, ComponentMeshVertex>> split() {
        std::vector<std::pair<ComponentMeshVertex, ComponentMeshVertex>> pairs;
        // Surfaces are visited in the model's range order, so the result is grouped by surface,
        // then by creation order within each split.
        for (const auto& surface : model_.surfaces()) {
            auto mesh_builder = builder_.surface_mesh_builder(surface.id());
            const auto created =
                split_vertex_fans(surface.mesh(), *mesh_builder);
            auto registered = register_copies(model_, builder_,
                                              surface.component_id(), created);
            pairs.insert(pairs.end(), registered.begin(), registered.end());
        }
        return pairs;
    }

private:
    // Read-only view; every change goes through builder_.
    const Model& model_;
    // Empty when a builder was passed in; otherwise holds the builder that builder_ refers to.
    std::optional<ModelBuilder<Model>> own_builder_;
    ModelBuilder<Model>& builder_;
};

template <typename Model>
SplitAlongSurfaceMeshBorders<Model>::SplitAlongSurfaceMeshBorders(
    const Model& model, ModelBuilder<Model>& builder)
    : impl_(std::make_unique<Impl>(model, builder)) {}

template <typename Model>
SplitAlongSurfaceMeshBorders<Model>::SplitAlongSurfaceMeshBorders(Model& model)
    : impl_(std::make_unique<Impl>(model)) {}

template <typename Model>
SplitAlongSurfaceMeshBorders<Model>::~SplitAlongSurfaceMeshBorders() = default;

template <typename Model>
std::vector<std::pair<ComponentMeshVertex, ComponentMeshVertex>>
SplitAlongSurfaceMeshBorders<Model>::split_all_surfaces() {
    return impl_->split();
}

class SplitAlongBlockMeshBorders::Impl {
public:
    Impl(const BRep& model, BRepBuilder& builder)
        : model_(model), builder_(builder) {}

    explicit Impl(BRep& model)
        : model_(model), own_builder_(std::in_place, model),
          builder_(*own_builder_) {}

    std::vector<std::pair<ComponentMeshVertex, ComponentMeshVertex>> split() {
        std::vector<std::pair<ComponentMeshVertex, ComponentMeshVertex>> pairs;
        // Blocks in range order; results are concatenated as in the surface version.
        for (const auto& block : model_.blocks()) {
            auto mesh_builder = builder_.block_mesh_builder(block.id());
            const auto created = split_vertex_fans(block.mesh(), *mesh_builder);
            auto registered = register_copies(model_, builder_,
                                              block.component_id(), created);
            pairs.insert(pairs.end(), registered.begin(), registered.end());
        }
        return pairs;
    }

private:
    const BRep& model_;
    std::optional<BRepBuilder> own_builder_;
    BRepBuilder& builder_;
};

SplitAlongBlockMeshBorders::SplitAlongBlockMeshBorders(const BRep& model,
                                                       BRepBuilder& builder)
    : impl_(std::make_unique<Impl>(model, builder)) {}

SplitAlongBlockMeshBorders::SplitAlongBlockMeshBorders(BRep& model)
    : impl_(std::make_unique<Impl>(model)) {}

SplitAlongBlockMeshBorders::~SplitAlongBlockMeshBorders() = default;

std::vector<std::pair<ComponentMeshVertex, ComponentMeshVertex>>
SplitAlongBlockMeshBorders::split_all_blocks() {
    return impl_->split();
}

// The templates are defined in this file, so these explicit instantiations provide the Section and
// BRep versions, for const and modifiable models, to other files.
template QUARN_MODEL_API std::vector<std::pair<index_t, index_t>>
repair_non_manifold_vertices(const Section&, SectionBuilder&,
                             const Surface<2>&);
template QUARN_MODEL_API std::vector<std::pair<index_t, index_t>>
repair_non_manifold_vertices(const BRep&, BRepBuilder&, const Surface<3>&);
template QUARN_MODEL_API std::vector<std::pair<index_t, index_t>>
repair_non_manifold_vertices(Section&, SectionBuilder&, const Surface<2>&);
template QUARN_MODEL_API std::vector<std::pair<index_t, index_t>>
repair_non_manifold_vertices(BRep&, BRepBuilder&, const Surface<3>&);
template class SplitAlongSurfaceMeshBorders<Section>;
template class SplitAlongSurfaceMeshBorders<BRep>;
} // namespace detail
} // namespace quarn
