#include <quarn/conversion/blocks/block_mapping_identifier.h>

#include <algorithm>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>

#include <quarn/basic/linked_hash_map.h>
#include <quarn/basic/linked_hash_set.h>
#include <quarn/model/brep.h>

namespace quarn {
namespace internal {
class BlockMappingIdentifier::Impl {
    using BlockMapping = GenericMapping<uuid, index_t>;

public:
    Impl(const BRep& model, absl::Span<const BlockRelationships> definitions)
        : definitions_(definitions) {
        for (const auto& surface : model.surfaces()) {
            if (model.nb_incidences(surface.id()) == 0) {
                continue;
            }
            const auto position = static_cast<index_t>(old_surfaces_.size());
            auto& blocks = surface_old_blocks_[surface.id()];
            for (const auto& block : model.incidences(surface)) {
                blocks.insert(block.id());
                old_block_surfaces_[block.id()].push_back(position);
            }
            old_surface_position_.emplace(surface.id(), position);
            old_surfaces_.push_back(surface.id());
        }
        for (index_t n = 0; n < definitions_.size(); ++n) {
            for (const auto& surface : definitions_[n].boundary_surfaces) {
                surface_new_definitions_[surface].insert(n);
            }
        }
    }

    BlockMapping create_block_mappings() const {
        BlockMapping mapping;
        MatchingState first;
        if (run_matcher(first, mapping)) {
            while (true) {
                MatchingState state;
                for (const auto& [old_block, news] : mapping.in2out_map()) {
                    (void)news;
                    state.matched_old.insert(old_block);
                }
                for (const auto& [n, olds] : mapping.out2in_map()) {
                    (void)olds;
                    state.matched_new.insert(n);
                }
                if (!run_matcher(state, mapping)) {
                    break;
                }
            }
        }
        while (match_split_pieces(mapping)) {
        }
        match_outer_surfaces(mapping);
        return mapping;
    }

private:
    struct MatchingState {
        absl::flat_hash_set<uuid> processed;
        // Processed surfaces that some old block bounds.
        index_t nb_processed_old{0};
        absl::flat_hash_set<uuid> matched_old;
        absl::flat_hash_set<index_t> matched_new;

        void process(const uuid& surface, bool is_old) {
            if (processed.insert(surface).second && is_old) {
                ++nb_processed_old;
            }
        }
    };

    // Pairs an old block and a definition whenever a surface bounds exactly
    // one unmatched block of each, walking the old surfaces in order and
    // starting again from the first after each pair. Only the surfaces of
    // the pair's blocks can change status, so the walk goes back to those
    // of them it has passed instead of to the first surface: the pairs
    // found and their order are the same. Returns whether a pair was made.
    bool run_matcher(MatchingState& state, BlockMapping& mapping) const {
        bool recorded = false;
        std::set<index_t> revisit;
        index_t cursor = 0;
        while (state.nb_processed_old < old_surfaces_.size()) {
            index_t position;
            if (!revisit.empty()) {
                position = *revisit.begin();
                revisit.erase(revisit.begin());
            } else if (cursor < old_surfaces_.size()) {
                position = cursor++;
            } else {
                break;
            }
            const auto& surface = old_surfaces_[position];
            if (state.processed.contains(surface)) {
                continue;
            }
            const auto pair = decide(surface, state);
            if (!pair) {
                continue;
            }
            const auto& [old_block, n] = *pair;
            mapping.map(old_block, n);
            recorded = true;
            state.matched_old.insert(old_block);
            state.matched_new.insert(n);
            for (const auto& boundary : definitions_[n].boundary_surfaces) {
                state.process(boundary, surface_old_blocks_.contains(boundary));
            }
            const auto changed = [&](index_t p) {
                if (p < cursor) {
                    revisit.insert(p);
                }
            };
            for (const auto p : old_block_surfaces_.at(old_block)) {
                changed(p);
            }
            for (const auto& boundary : definitions_[n].boundary_surfaces) {
                const auto it = old_surface_position_.find(boundary);
                if (it != old_surface_position_.end()) {
                    changed(it->second);
                }
            }
        }
        return recorded;
    }

    // Returns the pair a surface decides, marking it processed when it can
    // never decide one.
    std::optional<std::pair<uuid, index_t>> decide(const uuid& surface,
                                                   MatchingState& state) const {
        const auto news = surface_new_definitions_.find(surface);
        if (news == surface_new_definitions_.end()) {
            state.process(surface, true);
            return std::nullopt;
        }
        const uuid* old_block = nullptr;
        index_t nb_old = 0;
        for (const auto& block : surface_old_blocks_.at(surface)) {
            if (!state.matched_old.contains(block)) {
                old_block = &block;
                ++nb_old;
            }
        }
        if (nb_old != 1) {
            if (nb_old == 0) {
                state.process(surface, true);
            }
            return std::nullopt;
        }
        index_t n = NO_ID;
        index_t nb_new = 0;
        for (const auto definition : news->second) {
            if (!state.matched_new.contains(definition)) {
                n = definition;
                ++nb_new;
            }
        }
        if (nb_new != 1) {
            if (nb_new == 0) {
                state.process(surface, true);
            }
            return std::nullopt;
        }
        return std::make_pair(*old_block, n);
    }

    // Gives each unmatched definition that was cut off an old block by new
    // surfaces to that block: the only neighbouring old block all of whose
    // new separating surfaces it already owns through a definition.
    // Returns whether a pair was made.
    bool match_split_pieces(BlockMapping& mapping) const {
        bool recorded = false;
        for (index_t i = 0; i < definitions_.size(); ++i) {
            if (mapping.has_mapping_output(i)) {
                continue;
            }
            LinkedHashSet<uuid> candidates;
            for (const auto& surface : definitions_[i].boundary_surfaces) {
                for (const auto other : surface_new_definitions_.at(surface)) {
                    if (other != i && mapping.has_mapping_output(other)) {
                        candidates.insert(mapping.out2in(other).front());
                    }
                }
            }
            std::vector<uuid> valid(candidates.begin(), candidates.end());
            for (const auto& surface : definitions_[i].boundary_surfaces) {
                const auto& sharing = surface_new_definitions_.at(surface);
                if (sharing.size() != 2 ||
                    surface_old_blocks_.contains(surface)) {
                    continue;
                }
                index_t nb_mapped = 0;
                for (const auto definition : sharing) {
                    nb_mapped += mapping.has_mapping_output(definition);
                }
                if (nb_mapped != 1) {
                    continue;
                }
                valid.erase(
                    std::remove_if(valid.begin(), valid.end(),
                                   [&](const uuid& candidate) {
                                       for (const auto definition :
                                            mapping.in2out(candidate)) {
                                           if (sharing.contains(definition)) {
                                               return false;
                                           }
                                       }
                                       return true;
                                   }),
                    valid.end());
            }
            if (valid.size() == 1) {
                mapping.map(valid.front(), i);
                recorded = true;
            }
        }
        return recorded;
    }

    // Gives every definition the old blocks of the old surfaces that bound
    // it alone.
    void match_outer_surfaces(BlockMapping& mapping) const {
        for (const auto& [surface, news] : surface_new_definitions_) {
            if (news.size() != 1) {
                continue;
            }
            const auto olds = surface_old_blocks_.find(surface);
            if (olds == surface_old_blocks_.end()) {
                continue;
            }
            for (const auto& old_block : olds->second) {
                mapping.map(old_block, *news.begin());
            }
        }
    }

    absl::Span<const BlockRelationships> definitions_;
    // Surfaces bounding old blocks, in model order, with those blocks in
    // the order the model lists them.
    LinkedHashMap<uuid, LinkedHashSet<uuid>> surface_old_blocks_;
    std::vector<uuid> old_surfaces_;
    absl::flat_hash_map<uuid, index_t> old_surface_position_;
    // Per old block, the positions of its surfaces in old_surfaces_.
    absl::flat_hash_map<uuid, std::vector<index_t>> old_block_surfaces_;
    // Per boundary surface of a definition, the definitions it bounds.
    LinkedHashMap<uuid, LinkedHashSet<index_t>> surface_new_definitions_;
};

BlockMappingIdentifier::BlockMappingIdentifier(
    const BRep& model, absl::Span<const BlockRelationships> definitions)
    : impl_(std::make_unique<Impl>(model, definitions)) {}

BlockMappingIdentifier::~BlockMappingIdentifier() = default;

GenericMapping<uuid, index_t>
BlockMappingIdentifier::create_block_mappings() const {
    return impl_->create_block_mappings();
}
} // namespace internal
} // namespace quarn
