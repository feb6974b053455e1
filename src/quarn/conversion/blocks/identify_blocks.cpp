#include <quarn/conversion/blocks/identify_blocks.h>

#include <string>
#include <utility>
#include <vector>

#include <absl/strings/str_join.h>

#include <quarn/conversion/blocks/block_mapping_identifier.h>
#include <quarn/conversion/blocks/build_blocks.h>
#include <quarn/conversion/blocks/detail/block_meshes_transfer.h>
#include <quarn/conversion/blocks/determine_blocks.h>
#include <quarn/conversion/common/quarn_conversion_exception.h>
#include <quarn/model/brep.h>
#include <quarn/model/brep_builder.h>

namespace quarn {
namespace internal {
namespace {
const ComponentType BLOCK{"Block"};

[[noreturn]] void throw_broken(const char* message) {
    throw QuarnConversionModelException({}, ExceptionKind::BROKEN_EXPECTATION,
                                        message);
}

// Throws unless every old block whose mesh has polyhedra to share out is
// plainly merged (its one definition comes only from old blocks mapped to
// it alone) or plainly split (each of its definitions comes from it
// alone). Checked before the model changes.
void check_mesh_configurations(const BRep& model,
                               const GenericMapping<uuid, index_t>& mapping) {
    for (const auto& [old_block, news] : mapping.in2out_map()) {
        if (model.block(old_block).mesh().nb_polyhedra() == 0) {
            continue;
        }
        bool managed = true;
        if (news.size() == 1) {
            for (const auto& other : mapping.out2in(news.front())) {
                managed = managed && mapping.in2out(other).size() == 1;
            }
        } else {
            for (const auto n : news) {
                managed = managed && mapping.out2in(n).size() == 1;
            }
        }
        if (!managed) {
            throw_broken("[BRepBlockBuilder::transfer_block_meshes] Mapping "
                         "configuration not managed.");
        }
    }
}

// Gives each new block the names (distinct, joined with "_" in the order
// of its old blocks), collections and active flag of its old blocks.
void transfer_metadata(const BRep& model, BRepBuilder& builder,
                       const GenericMapping<uuid>& old2new) {
    for (const auto& [new_block, olds] : old2new.out2in_map()) {
        std::vector<std::string> names;
        bool active = true;
        const auto new_id = model.block(new_block).component_id();
        for (const auto& old_id : olds) {
            const auto& old_block = model.block(old_id);
            const auto name = old_block.name();
            if (name &&
                std::find(names.begin(), names.end(), *name) == names.end()) {
                names.emplace_back(*name);
            }
            active = active && old_block.is_active();
            for (const auto& collection : model.collections(old_id)) {
                if (!model.is_item(new_block, collection.id())) {
                    builder.add_item_in_collection(new_id, collection);
                }
            }
        }
        if (!names.empty()) {
            builder.set_block_name(new_block, absl::StrJoin(names, "_"));
        }
        builder.set_block_active(new_block, active);
    }
}
} // namespace

void identify_blocks(const BRep& model, BRepBuilder& builder,
                     BRepMappings& mappings) {
    if (model.nb_blocks() == 0) {
        return;
    }
    const auto definitions = determine_blocks(model);
    auto mapping =
        BlockMappingIdentifier{model, definitions}.create_block_mappings();

    // Volumes that had no block get none; a block whose volume is exactly
    // one definition's, and the only one there, stays.
    std::vector<bool> dropped(definitions.size());
    for (index_t n = 0; n < definitions.size(); ++n) {
        dropped[n] = !mapping.has_mapping_output(n);
    }
    std::vector<std::pair<uuid, index_t>> unchanged;
    for (const auto& block : model.blocks()) {
        if (!mapping.has_mapping_input(block.id())) {
            continue;
        }
        const auto& news = mapping.in2out(block.id());
        if (news.size() == 1 && mapping.out2in(news.front()).size() == 1) {
            unchanged.emplace_back(block.id(), news.front());
        }
    }
    for (const auto& [block, n] : unchanged) {
        dropped[n] = true;
        mapping.un_map(block, n);
    }
    check_mesh_configurations(model, mapping);
    auto& unchanged_blocks = mappings.unchanged_components[BLOCK];
    for (const auto& [block, n] : unchanged) {
        // A kept block gains what its volume holds now (new surfaces
        // around it, components floating in it).
        add_block_relationships(model, builder, model.block(block),
                                definitions[n]);
        unchanged_blocks.push_back(block);
    }

    std::vector<BlockRelationships> kept;
    std::vector<index_t> kept_index(definitions.size(), NO_ID);
    for (index_t n = 0; n < definitions.size(); ++n) {
        if (!dropped[n]) {
            kept_index[n] = static_cast<index_t>(kept.size());
            kept.push_back(definitions[n]);
        }
    }
    for (const auto& [n, olds] : mapping.out2in_map()) {
        (void)olds;
        if (kept_index[n] == NO_ID) {
            throw_broken("[ModelBuilderFromUniqueVertices::determine_blocks_"
                         "to_build] Should have found a block output");
        }
    }
    if (kept.size() != mapping.size_out()) {
        throw_broken("[BRepBlockBuilder::replace_blocks] Wrong mapping sizes");
    }

    const auto created = build_blocks(model, builder, kept);
    GenericMapping<uuid> old2new;
    for (const auto& [old_block, news] : mapping.in2out_map()) {
        for (const auto n : news) {
            old2new.map(old_block, created[kept_index[n]]);
        }
    }
    transfer_metadata(model, builder, old2new);
    transfer_block_meshes(model, builder, old2new, mappings);
    for (const auto& [old_block, news] : old2new.in2out_map()) {
        (void)news;
        builder.remove_block(model.block(old_block));
    }
    mappings.components[BLOCK] = std::move(old2new);
}
} // namespace internal
} // namespace quarn
