#pragma once

#include <memory>

#include <absl/types/span.h>

#include <quarn/basic/generic_mapping.h>
#include <quarn/basic/index.h>
#include <quarn/basic/uuid.h>
#include <quarn/conversion/blocks/block_relationships.h>
#include <quarn/conversion/conversion_export.h>

namespace quarn {
class BRep;

namespace internal {
// Pairs the blocks of a model ("old" blocks, known through their boundary
// relationships) with new block definitions (indices into the span given at
// construction), through the surfaces they share.
class QUARN_CONVERSION_API BlockMappingIdentifier {
public:
    // Reads the surface-block incidences of `model` and the boundary
    // surfaces of `definitions`. Keeps references to both: they must
    // outlive this object and not change while it is used.
    BlockMappingIdentifier(const BRep& model,
                           absl::Span<const BlockRelationships> definitions);
    ~BlockMappingIdentifier();

    // Returns a new mapping from old block to definition indices:
    // first the pairs that a surface bounding exactly one unmatched old
    // block and one unmatched definition decides (repeated until nothing
    // changes), then definitions cut off an old block (a piece bounded by a
    // surface the old model did not have, given to the old block of a
    // neighbouring definition), then every old block of a surface that
    // bounds exactly one definition. May be called again.
    GenericMapping<uuid, index_t> create_block_mappings() const;

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};
} // namespace internal
} // namespace quarn
