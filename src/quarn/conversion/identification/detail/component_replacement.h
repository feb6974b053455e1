#pragma once

// Replacing corners and lines during the identification: the one sequence
// "map the old component to the new one, move its relationships, remove it
// with every mapping output naming it" that merging, fusing and correcting
// corners and lines share.

#include <absl/container/flat_hash_set.h>
#include <absl/types/span.h>

#include <quarn/basic/uuid.h>
#include <quarn/conversion/common/model_mappings.h>
#include <quarn/model/component_kind.h>
#include <quarn/model/detail/model_traits.h>

namespace quarn {
namespace internal {
// What removing a replaced component does with the component mapping.
enum class ComponentOutputs {
    // Erases the component as an output: its inputs now reach only what
    // replaced it.
    erase,
    // Leaves it: inputs that reached only this component end up without
    // existing output, and the bookkeeping at the end lists them removed.
    keep
};

// Whether replacing a component hands its relationships to the new one.
enum class Relationships { move, leave };

// Records in the component mapping that `old_id` (or what it replaced)
// became `new_id`, `old_id` counting as initial when `initial` holds it.
// The links to `old_id` stay until it is removed. `kind` is
// ComponentKind::corner or ComponentKind::line.
template <ComponentKind kind, typename Model>
void map_replaced_component(typename TypedModelMappings<Model>::type& mappings,
                            const absl::flat_hash_set<uuid>& initial,
                            const uuid& old_id, const uuid& new_id);

// Removes corner or line `id` and erases every output of the mesh vertex
// and mesh element mappings naming its mesh; the component mapping is
// treated as `outputs` says.
template <ComponentKind kind, typename Model>
void remove_mapped_component(const Model& model, ModelBuilder<Model>& builder,
                             typename TypedModelMappings<Model>::type& mappings,
                             const uuid& id, ComponentOutputs outputs);

// Replaces each of `old_ids` by `new_id`, in order: maps it
// (map_replaced_component), hands its relationships to `new_id` when
// `relationships` says so, then removes it with its outputs
// (ComponentOutputs::erase).
template <ComponentKind kind, typename Model>
void replace_components(const Model& model, ModelBuilder<Model>& builder,
                        typename TypedModelMappings<Model>::type& mappings,
                        const absl::flat_hash_set<uuid>& initial,
                        absl::Span<const uuid> old_ids, const uuid& new_id,
                        Relationships relationships);
} // namespace internal
} // namespace quarn
