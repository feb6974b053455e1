/*
 * Merges the blocks of a BRep that are joined through a set of cut surfaces, and keeps the change
 * records consistent. merge_blocks_across groups the blocks with a union-find over their model
 * indices (groups_across). For each group it adds a new block and copies onto it the members'
 * relations, collections, names and active flag (take_over). It then moves the members' meshes
 * onto the new block, and only after that removes the members. chain_block_mappings later folds
 * the resulting block mappings into the record of a following operation, composing each pair of
 * mappings with chained.
 */
#include <quarn/conversion/features/detail/segment_merging.h>

#include <algorithm>
#include <string>

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>
#include <absl/strings/str_join.h>

#include <quarn/conversion/blocks/detail/block_meshes_transfer.h>
#include <quarn/mesh/detail/connected_parts.h>
#include <quarn/model/brep.h>
#include <quarn/model/brep_builder.h>

namespace quarn {
namespace internal {
namespace {
const ComponentType BLOCK{"Block"};

// Groups of blocks (model order, then by first member) joined through the
// surfaces of `cuts`; groups of one block are left out.
std::vector<std::vector<uuid>>
groups_across(const BRep& model, const absl::flat_hash_set<uuid>& cuts) {
    // Dense indices in model order for ConnectedParts; index_of turns a block uuid back into its
    // index.
    std::vector<uuid> blocks;
    absl::flat_hash_map<uuid, index_t> index_of;
    for (const auto& block : model.blocks()) {
        index_of.emplace(block.id(), static_cast<index_t>(blocks.size()));
        blocks.push_back(block.id());
    }
    ::quarn::detail::ConnectedParts parts{static_cast<index_t>(blocks.size())};
    for (const auto& surface : model.surfaces()) {
        if (!cuts.contains(surface.id())) {
            continue;
        }
        index_t first = NO_ID;
        // Every block touching the cut is joined to the first one, so a cut between two blocks
        // joins them, and a cut touching one block joins nothing.
        for (const auto& block : model.incidences(surface)) {
            const auto b = index_of.at(block.id());
            if (first == NO_ID) {
                first = b;
            } else {
                parts.join(first, b);
            }
        }
    }
    // Parts come by smallest member, members by index: model order.
    std::vector<std::vector<uuid>> groups;
    for (const auto& part : parts.parts()) {
        // A block not joined to any other keeps its identity and gets no mapping.
        if (part.size() < 2) {
            continue;
        }
        auto& group = groups.emplace_back();
        for (const auto b : part) {
            group.push_back(blocks[b]);
        }
    }
    return groups;
}

// Gives `merged` the relations and metadata of the blocks of `group`.
void take_over(const BRep& model, BRepBuilder& builder,
               const std::vector<uuid>& group, const uuid& merged,
               const absl::flat_hash_set<uuid>& cuts) {
    const ComponentID merged_id{BLOCK, merged};
    std::vector<std::string> names;
    bool active = true;
    for (const auto& id : group) {
        const auto& block = model.block(id);
        // Cut surfaces are skipped because they are removed afterwards; all other boundaries of
        // every member now bound the merged block.
        for (const auto& surface : model.boundaries(block)) {
            if (!cuts.contains(surface.id())) {
                builder.add_boundary_relation(surface.component_id(),
                                              merged_id);
            }
        }
        for (const auto& internal : model.internals(id)) {
            if (!cuts.contains(internal.id())) {
                builder.add_internal_relation(internal, merged_id);
            }
        }
        for (const auto& collection : model.collections(id)) {
            builder.add_item_in_collection(merged_id, collection);
        }
        const auto name = block.name();
        // Distinct names keep their first order: members named "a", "b", "a" give "a_b".
        if (name &&
            std::find(names.begin(), names.end(), *name) == names.end()) {
            names.emplace_back(*name);
        }
        // The merged block is active only when every member was; one inactive member makes it
        // inactive.
        active = active && block.is_active();
    }
    if (!names.empty()) {
        builder.set_block_name(merged, absl::StrJoin(names, "_"));
    }
    builder.set_block_active(merged, active);
}

// `first` then `then`, as one sparse mapping (a key without entry is
// itself): an output of `first` that `then` maps on is replaced by its
// outputs there, and a key that ends without output is recorded deleted.
template <typename Mapping>
Mapping chained(const Mapping& first, const Mapping& then) {
    Mapping result;
    for (const auto& [in, outs] : first.in2out_map()) {
        for (const auto& out : outs) {
            if (!then.has_mapping_input(out)) {
                result.map(in, out);
                continue;
            }
            for (const auto& last : then.in2out(out)) {
                result.map(in, last);
            }
        }
        // Nothing was recorded for `in` when each of its outputs was mapped to nothing by `then`:
        // A to M in `first` and M deleted by `then` gives A deleted.
        if (!result.has_mapping_input(in)) {
            result.map_to_nothing(in);
        }
    }
    // Keys `first` left as themselves: what `then` made of them.
    for (const auto& [in, outs] : then.in2out_map()) {
        // Outputs of `first` are intermediate keys, already followed through the first loop, and
        // inputs of `first` were handled there too.
        if (first.has_mapping_input(in) || first.has_mapping_output(in)) {
            continue;
        }
        if (outs.empty()) {
            result.map_to_nothing(in);
        }
        for (const auto& out : outs) {
            result.map(in, out);
        }
    }
    return result;
}
} // namespace

BRepMappings merge_blocks_across(BRep& model, BRepBuilder& builder,
                                 const std::vector<uuid>& cuts) {
    // Hash set so that each surface test in the helpers is a lookup, not a scan of `cuts`.
    const absl::flat_hash_set<uuid> cut_set(cuts.begin(), cuts.end());
    BRepMappings mappings;
    const auto groups = groups_across(model, cut_set);
    // Nothing to merge: the record stays empty and the model is untouched.
    if (groups.empty()) {
        return mappings;
    }
    GenericMapping<uuid> old2new;
    for (const auto& group : groups) {
        // Each group gets its own new block, and every member maps to it, so the Block mapping is
        // many to one.
        const auto merged = builder.add_block();
        take_over(model, builder, group, merged, cut_set);
        for (const auto& id : group) {
            old2new.map(id, merged);
        }
    }
    // Meshes are transferred while the old blocks still exist, since their polyhedra and vertices
    // are read from them.
    transfer_block_meshes(model, builder, old2new, mappings);
    for (const auto& group : groups) {
        for (const auto& id : group) {
            builder.remove_block(model.block(id));
        }
    }
    mappings.components[BLOCK] = std::move(old2new);
    return mappings;
}

// Example: `first` maps A and B to M and `then` maps M to N; afterwards `then` maps A and B to N.
void chain_block_mappings(const BRepMappings& first, BRepMappings& then) {
    // Without a Block mapping in `first`, there is nothing to chain and `then` is left as it is.
    if (!first.components.has_mapping_type(BLOCK)) {
        return;
    }
    const auto& blocks = first.components.at(BLOCK);
    auto& then_blocks = then.components[BLOCK];
    then_blocks = chained(blocks, then_blocks);
    // The mesh element and vertex mappings of blocks go through the same composition as the Block
    // mapping itself.
    then.mesh_elements.blocks =
        chained(first.mesh_elements.blocks, then.mesh_elements.blocks);
    then.mesh_vertices.blocks =
        chained(first.mesh_vertices.blocks, then.mesh_vertices.blocks);
    const auto unchanged = then.unchanged_components.find(BLOCK);
    if (unchanged != then.unchanged_components.end()) {
        auto& list = unchanged->second;
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&blocks](const uuid& id) {
                                      // A block that `first` created did not exist before both
                                      // operations, so it cannot be unchanged even when `then`
                                      // left it alone.
                                      return blocks.has_mapping_output(id);
                                  }),
                   list.end());
    }
}
} // namespace internal
} // namespace quarn
