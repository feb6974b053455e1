#include <quarn/conversion/blocks/breps_block_mapping.h>

#include <algorithm>
#include <array>
#include <vector>

#include <absl/container/flat_hash_map.h>

#include <quarn/basic/concat.h>
#include <quarn/conversion/common/quarn_conversion_exception.h>
#include <quarn/model/brep.h>

namespace quarn {
namespace {
using ComponentMapping = ModelMapping<GenericMapping<uuid>>;

const ComponentType BLOCK{"Block"};
const ComponentType SURFACE{"Surface"};

// Throws QuarnConversionModelException (kind 0) when the surface mapping
// names a surface the input or output model does not have: the models are
// not the ones the mapping was made for.
void check_surface_mapping(const BRep& input, const BRep& output,
                           const GenericMapping<uuid>& surfaces,
                           const char* operation) {
    const auto check = [&](const uuid& id, const BRep& model,
                           const char* side) {
        if (!model.has_surface(id)) {
            throw QuarnConversionModelException(
                {}, ExceptionKind::INVALID_INPUT,
                concat("[", operation, "] Surface ", id,
                       " of the mapping is absent from the ", side, " model"));
        }
    };
    for (const auto& [in, outs] : surfaces.in2out_map()) {
        check(in, input, "input");
        for (const auto& out : outs) {
            check(out, output, "output");
        }
    }
}

// Returns, for each output block, the input blocks bounded by every input
// surface mapped onto its boundary surfaces, in input block order.
GenericMapping<uuid> candidate_blocks(const BRep& input, const BRep& output,
                                      const GenericMapping<uuid>& surfaces) {
    absl::flat_hash_map<uuid, std::vector<index_t>> surface_blocks;
    std::vector<uuid> input_blocks;
    for (const auto& block : input.blocks()) {
        const auto rank = static_cast<index_t>(input_blocks.size());
        for (const auto& surface : input.boundaries(block)) {
            surface_blocks[surface.id()].push_back(rank);
        }
        input_blocks.push_back(block.id());
    }
    GenericMapping<uuid> candidates;
    std::vector<index_t> count(input_blocks.size(), 0);
    std::vector<index_t> counted;
    for (const auto& block : output.blocks()) {
        index_t nb_surfaces = 0;
        for (const auto& surface : output.boundaries(block)) {
            if (!surfaces.has_mapping_output(surface.id())) {
                continue;
            }
            for (const auto& input_surface : surfaces.out2in(surface.id())) {
                const auto it = surface_blocks.find(input_surface);
                if (it == surface_blocks.end()) {
                    continue;
                }
                ++nb_surfaces;
                for (const auto rank : it->second) {
                    if (count[rank]++ == 0) {
                        counted.push_back(rank);
                    }
                }
            }
        }
        std::sort(counted.begin(), counted.end());
        for (const auto rank : counted) {
            if (nb_surfaces > 0 && count[rank] == nb_surfaces) {
                candidates.map(input_blocks[rank], block.id());
            }
            count[rank] = 0;
        }
        counted.clear();
    }
    return candidates;
}

// Leaves each input (or, with `outputs_side`, each output) with several
// links only its first link that nothing else links to, when there is one.
// Works on a snapshot of the entries, since unmapping erases entries.
// Returns whether an entry was left unresolved (no such link).
bool keep_exclusive_links(GenericMapping<uuid>& mapping, bool outputs_side) {
    const auto links = [&](const uuid& entry) {
        return outputs_side ? mapping.out2in(entry) : mapping.in2out(entry);
    };
    const auto has_entry = [&](const uuid& entry) {
        return outputs_side ? mapping.has_mapping_output(entry)
                            : mapping.has_mapping_input(entry);
    };
    std::vector<uuid> entries;
    for (const auto& [entry, linked] :
         outputs_side ? mapping.out2in_map() : mapping.in2out_map()) {
        (void)linked;
        entries.push_back(entry);
    }
    bool unresolved = false;
    for (const auto& entry : entries) {
        if (!has_entry(entry)) {
            unresolved = true;
            continue;
        }
        const auto linked = links(entry);
        if (linked.size() == 1) {
            continue;
        }
        // In the other direction, a link is exclusive when it leads back
        // to this entry only.
        const auto exclusive =
            std::find_if(linked.begin(), linked.end(), [&](const uuid& link) {
                return (outputs_side ? mapping.in2out(link)
                                     : mapping.out2in(link))
                           .size() == 1;
            });
        if (exclusive == linked.end()) {
            unresolved = true;
            continue;
        }
        for (const auto& link : linked) {
            if (link == *exclusive) {
                continue;
            }
            if (outputs_side) {
                mapping.un_map(link, entry);
            } else {
                mapping.un_map(entry, link);
            }
        }
    }
    return unresolved;
}

std::size_t nb_pairs(const GenericMapping<uuid>& mapping) {
    std::size_t count = 0;
    for (const auto& [in, outs] : mapping.in2out_map()) {
        (void)in;
        count += outs.size();
    }
    return count;
}

// Returns `mapping` with every pair turned around.
GenericMapping<uuid> reversed(const GenericMapping<uuid>& mapping) {
    GenericMapping<uuid> result;
    for (const auto& [in, outs] : mapping.in2out_map()) {
        for (const auto& out : outs) {
            result.map(out, in);
        }
    }
    return result;
}

// The component types whose mappings the multivaluate case turns around.
const std::array<ComponentType, 4>& reversed_types() {
    static const std::array<ComponentType, 4> types{
        BLOCK, SURFACE, ComponentType{"Line"}, ComponentType{"Corner"}};
    return types;
}

bool is_reversed_type(const ComponentType& type) {
    const auto& types = reversed_types();
    return std::find(types.begin(), types.end(), type) != types.end();
}
} // namespace

void add_breps_block_mapping_case_bijective(const BRep& input,
                                            const BRep& output,
                                            ComponentMapping& mapping) {
    check_surface_mapping(input, output, mapping.at(SURFACE),
                          "add_breps_block_mapping_case_bijective");
    auto blocks = candidate_blocks(input, output, mapping.at(SURFACE));
    // Each cycle only removes pairs: stop when one removes none, even if
    // some entries stay ambiguous.
    while (true) {
        const auto before = nb_pairs(blocks);
        const bool unresolved_inputs = keep_exclusive_links(blocks, false);
        const bool unresolved_outputs = keep_exclusive_links(blocks, true);
        if (!(unresolved_inputs || unresolved_outputs) ||
            nb_pairs(blocks) == before) {
            break;
        }
    }
    if (blocks.size_in() != blocks.size_out()) {
        throw QuarnConversionModelException(
            {}, ExceptionKind::BROKEN_EXPECTATION,
            "[add_sharp_feature::build_in2out_block_mapping] Inconsistent "
            "block mapping");
    }
    mapping.emplace(BLOCK, std::move(blocks));
}

void add_breps_block_mapping_case_surjective(const BRep& input,
                                             const BRep& output,
                                             ComponentMapping& mapping) {
    check_surface_mapping(input, output, mapping.at(SURFACE),
                          "add_breps_block_mapping_case_surjective");
    auto blocks = candidate_blocks(input, output, mapping.at(SURFACE));
    keep_exclusive_links(blocks, false);
    mapping.emplace(BLOCK, std::move(blocks));
}

void add_breps_block_mapping_case_multivaluate(const BRep& input,
                                               const BRep& output,
                                               ComponentMapping& mapping) {
    check_surface_mapping(input, output, mapping.at(SURFACE),
                          "add_breps_block_mapping_case_multivaluate");
    ComponentMapping output_to_input;
    for (const auto& type : reversed_types()) {
        if (mapping.has_mapping_type(type)) {
            output_to_input.emplace(type, reversed(mapping.at(type)));
        }
    }
    add_breps_block_mapping_case_surjective(output, input, output_to_input);
    // Back in the caller's type order; the other types are kept as given.
    ComponentMapping result;
    for (auto& [type, entry] : mapping) {
        if (is_reversed_type(type)) {
            result.emplace(type, reversed(output_to_input.at(type)));
        } else {
            result.emplace(type, std::move(entry));
        }
    }
    if (!result.has_mapping_type(BLOCK)) {
        result.emplace(BLOCK, reversed(output_to_input.at(BLOCK)));
    }
    mapping = std::move(result);
}
} // namespace quarn
