/*
 * Keeps element and vertex mappings in step with edits of the model they point into.
 * apply_clean_tables renumbers outputs after a clean and drops deleted ones. carry_model_split
 * adds the elements created by a split as outputs of the replaced elements' inputs.
 * input_vertex_mapping turns an old-to-new vertex table into a vertex mapping. Because a split
 * leaves the replaced outputs in place, carry_model_split runs before apply_clean_tables.
 */
#include <quarn/conversion/from_elements/detail/element_mapping_updates.h>

namespace quarn {
namespace detail {
void apply_clean_tables(
    GenericMapping<index_t, MeshElement>& part,
    const LinkedHashMap<uuid, std::vector<index_t>>& tables) {
    // With no table nothing moved, so the mapping is left as it is rather than rebuilt.
    if (tables.empty()) {
        return;
    }
    GenericMapping<index_t, MeshElement> cleaned;
    cleaned.reserve(part.size_in());
    for (const auto& [input, outputs] : part.in2out_map()) {
        for (const auto& output : outputs) {
            const auto table = tables.find(output.component_id);
            if (table == tables.end()) {
                cleaned.map(input, output);
                continue;
            }
            // at() raises std::out_of_range when an output index lies past its component's table.
            // Example: for table {0, NO_ID, 1}, element 2 becomes 1 and element 1 is dropped.
            const auto element = table->second.at(output.element);
            // A deleted output is dropped. An input whose outputs were all deleted disappears from
            // the mapping.
            if (element != NO_ID) {
                cleaned.map(input, {output.component_id, element});
            }
        }
    }
    part = std::move(cleaned);
}

template <index_t dimension>
void carry_model_split(const ModelSplitPolygonEdgeInfo<dimension>& split,
                       ModelMeshesElementMapping<index_t>& mappings) {
    for (const auto& [line, line_splits] : split.lines) {
        for (const auto& line_split : line_splits) {
            const MeshElement replaced{line, line_split.split_edge};
            if (!mappings.lines.has_mapping_output(replaced)) {
                continue;
            }
            // Copied: mapping below may grow the list being read.
            const auto inputs = mappings.lines.out2in(replaced);
            for (const auto input : inputs) {
                for (const auto half : line_split.new_edges) {
                    mappings.lines.map(input, {line, half});
                }
            }
        }
    }
    for (const auto& [surface, surface_splits] : split.surfaces) {
        for (const auto& surface_split : surface_splits) {
            // Each created polygon receives every input of the polygon it replaced; the inputs are
            // copied for the same reason as for lines.
            for (const auto& [created, replaced] : surface_split.polygons) {
                const auto inputs =
                    mappings.surfaces.out2in({surface, replaced});
                for (const auto input : inputs) {
                    mappings.surfaces.map(input, {surface, created});
                }
            }
        }
    }
}

GenericMapping<index_t>
input_vertex_mapping(const std::vector<index_t>& old2new,
                     index_t nb_input_vertices) {
    GenericMapping<index_t> mapping;
    mapping.reserve(nb_input_vertices);
    for (index_t vertex = 0; vertex < nb_input_vertices; ++vertex) {
        // Entries past the table's end or equal to NO_ID give no pair.
        if (vertex < old2new.size() && old2new[vertex] != NO_ID) {
            mapping.map(vertex, old2new[vertex]);
        }
    }
    return mapping;
}

// Explicit instantiations for 2D and 3D models; the template is defined only in this file.
template QUARN_CONVERSION_API void
carry_model_split(const ModelSplitPolygonEdgeInfo<2>&,
                  ModelMeshesElementMapping<index_t>&);
template QUARN_CONVERSION_API void
carry_model_split(const ModelSplitPolygonEdgeInfo<3>&,
                  ModelMeshesElementMapping<index_t>&);
} // namespace detail
} // namespace quarn
