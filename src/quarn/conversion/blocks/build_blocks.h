#pragma once

#include <vector>

#include <absl/types/span.h>

#include <quarn/basic/index.h>
#include <quarn/basic/uuid.h>
#include <quarn/conversion/blocks/block_relationships.h>
#include <quarn/conversion/conversion_export.h>

namespace quarn {
class BRep;
class BRepBuilder;
template <index_t dimension>
class Block;

// Adds one empty block per definition, in order, with its boundary and
// internal relationships, and returns the new block identifiers in the
// order of `blocks`. Throws QuarnConversionModelException (kind 0),
// adding nothing, when a definition names a component absent from `brep`.
QUARN_CONVERSION_API std::vector<uuid>
build_blocks(const BRep& brep, BRepBuilder& builder,
             absl::Span<const BlockRelationships> blocks);

// Finds the blocks of a model that has surfaces and no block yet
// (determine_blocks) and adds them. A model without surface or with blocks
// is left unchanged, with the warning "[build_blocks] Cannot build BRep
// blocks without surface or with existing blocks". Throws as
// determine_blocks does, before adding anything.
QUARN_CONVERSION_API void build_blocks(const BRep& brep, BRepBuilder& builder);

namespace internal {
// Relates `block` to the components of `definition`, which must exist:
// boundary surfaces, then internal surfaces, lines and corners, each list
// in order. Relations already there are left as they are.
void add_block_relationships(const BRep& brep, BRepBuilder& builder,
                             const Block<3>& block,
                             const BlockRelationships& definition);
} // namespace internal
} // namespace quarn
