/*
 * Checks every block definition against the model first, and only if all pass adds one block per
 * definition and relates it to the surfaces, lines and corners the definition lists. The
 * two-argument build_blocks gets its definitions from determine_blocks, and only for a model that
 * has surfaces and no blocks yet. Because the checks come first, bad input throws before the
 * builder has changed anything.
 */
#include <quarn/conversion/blocks/build_blocks.h>

#include <quarn/basic/concat.h>
#include <quarn/basic/logger.h>
#include <quarn/conversion/blocks/determine_blocks.h>
#include <quarn/conversion/common/quarn_conversion_exception.h>
#include <quarn/model/brep.h>
#include <quarn/model/brep_builder.h>

namespace quarn {
namespace {
// Throws QuarnConversionModelException (kind 0) when a definition names a
// component `brep` does not have, so that nothing is added for bad input.
void check_definitions(const BRep& brep,
                       absl::Span<const BlockRelationships> blocks) {
    // `has` is a generic callable, so each component kind brings its own lookup. `b` is the
    // definition's position in `blocks`, and the error message names it.
    const auto check = [&](std::size_t b, const std::vector<uuid>& ids,
                           const char* type, auto has) {
        for (const auto& id : ids) {
            if (!has(id)) {
                throw QuarnConversionModelException(
                    {}, ExceptionKind::INVALID_INPUT,
                    concat("[build_blocks] Block definition ", b, " names ",
                           type, " ", id, ", absent from the model"));
            }
        }
    };
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        const auto has_surface = [&](const uuid& id) {
            return brep.has_surface(id);
        };
        check(b, blocks[b].boundary_surfaces, "Surface", has_surface);
        check(b, blocks[b].internal_surfaces, "Surface", has_surface);
        check(b, blocks[b].internal_lines, "Line",
              [&](const uuid& id) { return brep.has_line(id); });
        check(b, blocks[b].internal_corners, "Corner",
              [&](const uuid& id) { return brep.has_corner(id); });
    }
}
} // namespace

std::vector<uuid> build_blocks(const BRep& brep, BRepBuilder& builder,
                               absl::Span<const BlockRelationships> blocks) {
    // All definitions are checked before the loop. If definition 3 is bad, the call throws before
    // blocks 0 to 2 exist.
    check_definitions(brep, blocks);
    std::vector<uuid> created;
    created.reserve(blocks.size());
    for (const auto& definition : blocks) {
        // add_block yields the new identifier. Looking it up in `brep` gives the Block reference
        // that the relationship calls need.
        const auto& block = brep.block(builder.add_block());
        internal::add_block_relationships(brep, builder, block, definition);
        created.push_back(block.id());
    }
    return created;
}

namespace internal {
void add_block_relationships(const BRep& brep, BRepBuilder& builder,
                             const Block<3>& block,
                             const BlockRelationships& definition) {
    for (const auto& id : definition.boundary_surfaces) {
        builder.add_surface_block_boundary_relationship(brep.surface(id),
                                                        block);
    }
    for (const auto& id : definition.internal_surfaces) {
        builder.add_surface_block_internal_relationship(brep.surface(id),
                                                        block);
    }
    for (const auto& id : definition.internal_lines) {
        builder.add_line_block_internal_relationship(brep.line(id), block);
    }
    for (const auto& id : definition.internal_corners) {
        builder.add_corner_block_internal_relationship(brep.corner(id), block);
    }
}
} // namespace internal

void build_blocks(const BRep& brep, BRepBuilder& builder) {
    // Either a model without surfaces or a model that already has blocks leads to a warning and an
    // early return, not an exception.
    if (brep.nb_surfaces() == 0 || brep.nb_blocks() > 0) {
        Logger::log_warn("[build_blocks] Cannot build BRep blocks without "
                         "surface or with existing blocks");
        return;
    }
    // determine_blocks can throw, and it does so before anything is added.
    const auto blocks = determine_blocks(brep);
    build_blocks(brep, builder, blocks);
}
} // namespace quarn
