#pragma once

#include <quarn/basic/generic_mapping.h>
#include <quarn/basic/model_mapping.h>
#include <quarn/basic/uuid.h>
#include <quarn/conversion/conversion_export.h>

namespace quarn {
class BRep;

// The functions below derive the "Block" entry of a component mapping
// between two BReps from its "Surface" entry: an output block matches the
// input blocks bounded by every input surface mapped onto its boundary
// surfaces. They throw std::out_of_range when `mapping` has no "Surface"
// entry, QuarnConversionModelException (kind 0) when that entry names a
// surface absent from its model, and the platform's model exception (kind
// 0, from ModelMapping::emplace) when `mapping` already has a "Block"
// entry. Candidates of one block come in the order of the other model's
// blocks; an output block whose surfaces come from no surface bounding an
// input block gets none.

// Keeps, among the candidates of each input and each output block, the
// first one that no other block claims, repeated until nothing changes;
// then throws QuarnConversionModelException (kind 1)
// "[add_sharp_feature::build_in2out_block_mapping] Inconsistent block
// mapping" (leaving `mapping` unchanged) unless as many input blocks as
// output blocks are mapped.
QUARN_CONVERSION_API void add_breps_block_mapping_case_bijective(
    const BRep& input, const BRep& output,
    ModelMapping<GenericMapping<uuid>>& mapping);

// Keeps, for each input block with several candidates, the first output
// block that no other input block claims; no consistency check.
QUARN_CONVERSION_API void add_breps_block_mapping_case_surjective(
    const BRep& input, const BRep& output,
    ModelMapping<GenericMapping<uuid>>& mapping);

// The surjective case searched from the output model back to the input
// one: the "Block", "Surface", "Line" and "Corner" entries are reversed,
// matched, and reversed back into `mapping`; entries of other types are
// kept as they were.
QUARN_CONVERSION_API void add_breps_block_mapping_case_multivaluate(
    const BRep& input, const BRep& output,
    ModelMapping<GenericMapping<uuid>>& mapping);
} // namespace quarn
