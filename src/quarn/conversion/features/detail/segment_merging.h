#pragma once

#include <vector>

#include <quarn/basic/uuid.h>
#include <quarn/conversion/common/model_mappings.h>

namespace quarn {
class BRep;
class BRepBuilder;

namespace internal {
// Replaces every group of blocks joined through the surfaces `cuts` by one
// new block, before those surfaces are removed: the new block's mesh
// gathers the group's polyhedra (vertices joined by unique vertex), it is
// bounded by the group's other boundary surfaces, holds the group's
// internal components (those of `cuts` excepted) and takes the group's
// distinct names joined with "_", collections and active flag (active
// when all were). The old blocks are removed. Returns the old-to-new
// blocks, polyhedra and vertices in the block parts of a mappings record.
//
// Needed because a segment that only cuts bound is left without boundary
// once they go, and the reconstruction cannot place such a block.
BRepMappings merge_blocks_across(BRep& model, BRepBuilder& builder,
                                 const std::vector<uuid>& cuts);

// Makes `then`, the record of an operation run after the one `first`
// describes, the record of both: the block parts of `first` are chained
// with those of `then`, and blocks that `first` created are no longer
// listed as unchanged (they are outputs of the Block mapping).
void chain_block_mappings(const BRepMappings& first, BRepMappings& then);
} // namespace internal
} // namespace quarn
