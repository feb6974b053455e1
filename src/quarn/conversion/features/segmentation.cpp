/*
 * Splits each block of a BRep into segments and merges them back. add_brep_segmentation picks a
 * segment count per block from its polyhedron count and a thread count, tags each polyhedron with
 * its partition, and unsets the mesh adjacency across every facet joining two partitions. It then
 * rebuilds the topology from unique vertices without regrouping, so the cuts become new
 * components, and puts those components into named collections. remove_brep_segmentation works in
 * a fixed order: it merges blocks across the collected cut surfaces, deletes the collected
 * components, rebuilds with regrouping, then folds the merge mappings and removed components into
 * its result.
 */
#include <quarn/conversion/features/segmentation.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include <quarn/basic/logger.h>
#include <quarn/conversion/features/detail/feature_collections.h>
#include <quarn/conversion/features/detail/segment_merging.h>
#include <quarn/conversion/topology/model_builder_from_unique_vertices.h>
#include <quarn/mesh/attribute_manager.h>
#include <quarn/mesh/attribute_variable.h>
#include <quarn/mesh/mesh_partitionner.h>
#include <quarn/mesh/solid_mesh.h>
#include <quarn/mesh/solid_mesh_builder.h>
#include <quarn/model/brep.h>
#include <quarn/model/brep_builder.h>

namespace quarn {
namespace {
const ComponentType CORNER{"Corner"};
const ComponentType LINE{"Line"};
const ComponentType SURFACE{"Surface"};

// Both directions share this rebuild and differ only in the flag: false keeps each cut-off segment
// as its own block, true lets the segments of a block merge again.
BRepMappings rebuild_topology(BRep& model, bool regroup_components) {
    const ModelBuildTopologyParameters parameters{regroup_components};
    ModelBuilderFromUniqueVertices<BRep> builder{model, parameters};
    return builder.update_model();
}

// Writes the segment of every polyhedron into "segmentation_id" and cuts
// the adjacency across facets between two segments, on both sides.
void segment_block(BRepBuilder& builder, const Block<3>& block,
                   index_t nb_segments) {
    const auto& mesh = block.mesh();
    // Each entry of parts lists the polyhedra of one part, so the part's index becomes the segment
    // value of those polyhedra.
    const auto parts =
        mesh_partitionner(mesh, PartitionnerParameters{nb_segments});
    auto segment = mesh.polyhedron_attribute_manager()
                       .find_or_create_attribute<VariableAttribute, index_t>(
                           SEGMENTATION_ID_NAME, 0,
                           AttributeProperties{false, false, true});
    for (index_t part = 0; part < parts.size(); ++part) {
        for (const auto polyhedron : parts[part]) {
            segment->set_value(polyhedron, part);
        }
    }
    auto mesh_builder = builder.block_mesh_builder(block.id());
    // This second pass needs every segment value written first, because each facet compares the
    // values on its two sides.
    for (index_t polyhedron = 0; polyhedron < mesh.nb_polyhedra();
         ++polyhedron) {
        const auto own = segment->value(polyhedron);
        for (local_index_t f = 0; f < mesh.nb_polyhedron_facets(polyhedron);
             ++f) {
            const PolyhedronFacet facet{polyhedron, f};
            const auto adjacent = mesh.polyhedron_adjacent(facet);
            // Boundary facets (no adjacent polyhedron) and facets inside one segment keep their
            // adjacency; only facets between two segments are cut.
            if (!adjacent || segment->value(*adjacent) == own) {
                continue;
            }
            // Read the other side before this one forgets it.
            const auto across = mesh.polyhedron_adjacent_facet(facet);
            // Both sides are unset so adjacency stays symmetric; when the loop later reaches the
            // polyhedron across, that facet has no adjacent anymore and is skipped.
            mesh_builder->unset_polyhedron_adjacent(facet);
            if (across) {
                mesh_builder->unset_polyhedron_adjacent(*across);
            }
        }
    }
}

const char* adding_message(const ComponentType& type) {
    if (type == CORNER) {
        return "Adding corners in segmentation collection";
    }
    if (type == LINE) {
        return "Adding lines in segmentation collection";
    }
    return "Adding surfaces in segmentation collection";
}
} // namespace

namespace internal {
index_t segment_count(index_t nb_polyhedra, index_t nb_threads) {
    const std::uint64_t n = nb_polyhedra;
    // The arithmetic is 64-bit, so 8 times a large thread count cannot wrap, and max turns a
    // thread count of 0 into 1. Example: 1,000,000 polyhedra on 2 threads give per_thread 16, and
    // 62,500 is capped at 2048. The divisor is then 20,480, and 1,000,000 / 20,480 = 48.
    const std::uint64_t per_thread = 8 * std::max<std::uint64_t>(1, nb_threads);
    const std::uint64_t divisor =
        n < per_thread ? 10
                       : 10 * std::min<std::uint64_t>(n / per_thread, 2048);
    // The quotient never exceeds nb_polyhedra, so the cast back to index_t cannot truncate.
    return static_cast<index_t>(n / divisor);
}

BRepMappings add_brep_segmentation(BRep& model, index_t nb_threads) {
    BRepBuilder builder{model};
    for (const auto& block : model.blocks()) {
        const auto nb_segments =
            segment_count(block.mesh().nb_polyhedra(), nb_threads);
        Logger::log_debug("nb_segmentations", " = ", nb_segments);
        // With 0 or 1 segment the block is not cut and gets no segmentation attribute.
        if (nb_segments > 1) {
            segment_block(builder, block, nb_segments);
        }
    }
    // A single rebuild after all blocks are cut covers every block at once.
    auto mappings = rebuild_topology(model, false);
    for (const auto& type : {CORNER, LINE, SURFACE}) {
        const auto it = mappings.added_components.find(type);
        // A collection is created only for a type with at least one added component, so each call
        // makes at most one collection per type.
        if (it == mappings.added_components.end() || it->second.empty()) {
            continue;
        }
        const std::string message = adding_message(type);
        Logger::log_debug("\"", message, "\" = ", message);
        const auto collection = add_named_collection<BRep>(
            builder, type, SEGMENTATION_COLLECTION_NAME);
        add_in_collection<BRep>(builder, type, it->second, collection);
    }
    return mappings;
}
} // namespace internal

BRepMappings add_brep_segmentation(BRep& model) {
    // hardware_concurrency may report 0, which segment_count counts as one thread.
    return internal::add_brep_segmentation(model,
                                           std::thread::hardware_concurrency());
}

BRepMappings remove_brep_segmentation(BRep& model) {
    BRepBuilder builder{model};
    // The segments of a block are merged back before their cuts go: a
    // segment inside the block is bounded by cuts only, and a block left
    // without boundary cannot be placed by the reconstruction.
    const auto merged = internal::merge_blocks_across(
        model, builder,
        internal::named_collection_items(model, SURFACE,
                                         SEGMENTATION_COLLECTION_NAME));
    // The removed components are kept so that they can be appended after the rebuild, which does
    // not know about them.
    const auto removed = internal::remove_named_collections<BRep>(
        model, builder, SEGMENTATION_COLLECTION_NAME, {SURFACE, LINE, CORNER});
    Logger::log_debug("brep.nb_corners()", " = ", model.nb_corners());
    Logger::log_debug("brep.nb_lines()", " = ", model.nb_lines());
    Logger::log_debug("brep.nb_surfaces()", " = ", model.nb_surfaces());
    Logger::log_debug("brep.nb_blocks()", " = ", model.nb_blocks());
    auto mappings = rebuild_topology(model, true);
    // Chaining maps each segment block straight to the block it ended in after the merge and the
    // rebuild.
    internal::chain_block_mappings(merged, mappings);
    internal::append_components(mappings.removed_components, removed);
    return mappings;
}
} // namespace quarn
