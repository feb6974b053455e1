#pragma once

#include <quarn/basic/named_type.h>
#include <quarn/model/detail/model_traits.h>
#include <quarn/model/model_export.h>

namespace quarn {
// Gives `surface` a mesh of implementation `impl` holding the same
// identifier, vertices, polygons (same numbering), adjacency, attributes
// and enabled edge list; unique-vertex registrations stay valid. Does
// nothing when the mesh already has that implementation. Throws
// OpenQuarnMeshException when the implementation cannot hold the polygons
// (e.g. a quadrangle into a triangulated surface); the component keeps its
// mesh then.
template <typename Model>
QUARN_MODEL_API void
convert_surface_mesh(Model& model, ModelBuilder<Model>& builder,
                     const Surface<Model::dim>& surface, const MeshImpl& impl);

// The same for the polyhedra of `block`, with the edge and facet lists.
QUARN_MODEL_API void convert_block_mesh(BRep& model, BRepBuilder& builder,
                                        const Block<3>& block,
                                        const MeshImpl& impl);
} // namespace quarn
