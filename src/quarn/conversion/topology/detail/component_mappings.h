#pragma once

#include <quarn/basic/generic_mapping.h>
#include <quarn/basic/named_type.h>
#include <quarn/basic/uuid.h>
#include <quarn/conversion/common/model_mappings.h>
#include <quarn/conversion/conversion_export.h>
#include <quarn/model/detail/model_traits.h>

namespace quarn {
namespace internal {
class InitialComponents;

// Collapses the chains through temporary components (inputs that are also
// outputs: made during the reconstruction, then replaced): S to T and T to
// F become S to F, whatever the chain length, and no temporary stays as
// input or output. Outputs keep their order, a temporary being replaced in
// place by what it became. One pass over a snapshot of the mapping;
// cycles of temporaries map to nothing further.
QUARN_CONVERSION_API void
update_temporary_components(GenericMapping<uuid>& mapping);

// Completes the component record of `type` ("Corner", "Line" or "Surface")
// at the end of a reconstruction, in this order:
// - collapses the temporary components of the type's entry of
//   `components` (created empty if absent);
// - erases the inputs that are not initial;
// - erases the outputs that no longer exist in `model`, and lists under
//   `removed_components` the initial inputs left without output that no
//   longer exist;
// - appends, in the model's order, every component of the type that is no
//   output of the entry to `unchanged_components` when initial, else to
//   `added_components` (both lists created empty if absent).
// Instantiated for Section and BRep.
template <typename Model>
QUARN_CONVERSION_API void process_component_mappings(
    const Model& model, typename TypedModelMappings<Model>::type& mappings,
    const ComponentType& type, const InitialComponents& initial);

// Removes the corner, line or surface `id`, which has nothing left to
// keep, logs the warning "[ModelBuilderFromUniqueVertices::<step>] <type>
// <id> <reason>: it is removed" and lists it under its type in
// `removed`. Instantiated for Section and BRep.
template <typename Model>
QUARN_CONVERSION_API void
remove_empty_component(const Model& model, ModelBuilder<Model>& builder,
                       ComponentsPerType& removed, const ComponentType& type,
                       const uuid& id, const char* step, const char* reason);

// Appends `id` to the list of `type` in `lists` unless it is there.
QUARN_CONVERSION_API void list_component(ComponentsPerType& lists,
                                         const ComponentType& type,
                                         const uuid& id);
} // namespace internal
} // namespace quarn
