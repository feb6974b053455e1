#pragma once

#include <quarn/conversion/common/model_mappings.h>
#include <quarn/conversion/conversion_export.h>

namespace quarn {
class BRep;
class BRepBuilder;

namespace internal {
// Rebuilds the blocks of a model whose surfaces changed: finds the volumes
// the surfaces close now (determine_blocks), pairs them with the existing
// blocks (BlockMappingIdentifier), keeps each block whose volume is the
// same, and replaces the others by new blocks that take over their meshes
// (cut along the new surfaces or merged), names (joined with "_" in the
// order of the old blocks), collections and active flags. Volumes that had
// no block get none; a model without blocks is left as it is.
//
// Records in `mappings`: kept blocks under "Block" in
// unchanged_components, the old-to-new blocks as the "Block" entry of
// components (replacing its contents), and every polyhedron and vertex of
// a replaced block in the block parts of mesh_elements and mesh_vertices.
//
// Throws QuarnConversionModelException (kind 1) when the pairing leaves a
// block both merged and split ("[BRepBlockBuilder::transfer_block_meshes]
// Mapping configuration not managed.") or inconsistent, and what
// determine_blocks throws. Nothing is rolled back.
QUARN_CONVERSION_API void identify_blocks(const BRep& model,
                                          BRepBuilder& builder,
                                          BRepMappings& mappings);
} // namespace internal
} // namespace quarn
