#pragma once

#include <memory>
#include <utility>
#include <vector>

#include <quarn/basic/component_mesh_vertex.h>
#include <quarn/model/detail/model_traits.h>
#include <quarn/model/model_export.h>

namespace quarn {
namespace detail {
// Gives every fan of every vertex of `surface`'s mesh its own vertex (see
// split_vertex_fans): the vertices where the polygons meet without
// adjacency, such as bow-ties, split. Each new vertex is registered on the
// unique vertex of the vertex it comes from. Returns the (existing vertex,
// new vertex) pairs. The model is only read: every change goes through
// `builder`.
template <typename Model>
QUARN_MODEL_API std::vector<std::pair<index_t, index_t>>
repair_non_manifold_vertices(const Model& model, ModelBuilder<Model>& builder,
                             const Surface<Model::dim>& surface);

// The same, for callers holding the model as modifiable.
template <typename Model>
QUARN_MODEL_API std::vector<std::pair<index_t, index_t>>
repair_non_manifold_vertices(Model& model, ModelBuilder<Model>& builder,
                             const Surface<Model::dim>& surface);

// The same for the polyhedra of `block`'s mesh.
QUARN_MODEL_API std::vector<std::pair<index_t, index_t>>
repair_non_manifold_vertices(BRep& model, BRepBuilder& builder,
                             const Block<3>& block);

// Splits every surface mesh of a model along its borders (polygon edges
// without adjacent polygon, such as the edges on internal lines), so that
// each side gets its own mesh vertices. A line ending inside a surface does
// not split the vertex at its tip: the polygons around it stay connected.
template <typename Model>
class QUARN_MODEL_API SplitAlongSurfaceMeshBorders {
public:
    // Uses the given builder of `model`; both must outlive this object.
    SplitAlongSurfaceMeshBorders(const Model& model,
                                 ModelBuilder<Model>& builder);

    // Uses a builder of its own.
    explicit SplitAlongSurfaceMeshBorders(Model& model);

    ~SplitAlongSurfaceMeshBorders();

    // Splits the surfaces in range order and returns the (existing
    // component mesh vertex, new component mesh vertex) pairs, by surface
    // then creation; new vertices are registered on the unique vertex of
    // the vertex they come from. A surface without such vertex is left
    // untouched.
    std::vector<std::pair<ComponentMeshVertex, ComponentMeshVertex>>
    split_all_surfaces();

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

// The block-mesh counterpart of SplitAlongSurfaceMeshBorders: vertices
// whose polyhedra are separated by facets without adjacency (internal
// surfaces) are duplicated, the copies registered on the same unique
// vertex.
class QUARN_MODEL_API SplitAlongBlockMeshBorders {
public:
    // Uses the given builder of `model`; both must outlive this object.
    SplitAlongBlockMeshBorders(const BRep& model, BRepBuilder& builder);

    // Uses a builder of its own.
    explicit SplitAlongBlockMeshBorders(BRep& model);

    ~SplitAlongBlockMeshBorders();

    // Splits the blocks in range order and returns the pairs as
    // SplitAlongSurfaceMeshBorders does.
    std::vector<std::pair<ComponentMeshVertex, ComponentMeshVertex>>
    split_all_blocks();

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};
} // namespace detail
} // namespace quarn
