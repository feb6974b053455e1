#pragma once

#include <quarn/basic/generic_mapping.h>
#include <quarn/basic/uuid.h>
#include <quarn/conversion/common/model_mappings.h>

namespace quarn {
class BRep;
class BRepBuilder;

namespace internal {
// Moves the meshes of the old blocks of `old2new` onto their new blocks,
// taking the old blocks in model order: an old mesh without polyhedra
// gives its attribute definitions to each new block; the old blocks of one
// new block are merged into its mesh (vertices joined by unique vertex,
// repeated polyhedra created once); an old block cut into several new
// blocks gives each the connected pieces of its mesh, cut along the
// surfaces between them, that lie inside it. Every polyhedron and vertex
// of a merged or cut old block is recorded in the block parts of
// mesh_elements and mesh_vertices. The old blocks are left in the model,
// with their meshes' adjacency cut.
//
// Throws QuarnConversionModelException (kind 1) for any other
// configuration, and when a piece of a cut mesh lies inside none of its
// new blocks; platform exceptions of the ray tracing pass through.
void transfer_block_meshes(const BRep& model, BRepBuilder& builder,
                           const GenericMapping<uuid>& old2new,
                           BRepMappings& mappings);
} // namespace internal
} // namespace quarn
