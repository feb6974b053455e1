/*
 * Two helpers shared by line merging and splitting. The first returns the unique vertex of a line
 * vertex or throws. The second settles the mapping of a line's vertices that lie on no edge, once
 * the vertices of the new lines are known.
 */
#include <quarn/conversion/identification/detail/corners_lines_identifier_impl.h>

#include <quarn/basic/concat.h>
#include <quarn/basic/logger.h>
#include <quarn/conversion/common/quarn_conversion_exception.h>
#include <quarn/conversion/identification/map_old_to_new_mesh.h>

namespace quarn {
namespace internal {
// Throws INVALID_INPUT, tagged with the operation, instead of returning NO_ID, so callers can use
// the result directly as a key.
template <typename Model>
index_t registered_unique_vertex(const Model& model,
                                 const ComponentID& component, index_t vertex,
                                 const char* operation) {
    const auto unique_vertex = model.unique_vertex({component, vertex});
    if (unique_vertex == NO_ID) {
        throw QuarnConversionModelException(
            {}, ExceptionKind::INVALID_INPUT,
            concat("[", operation, "] Missing unique vertex for ",
                   component.string(), " vertex ", vertex));
    }
    return unique_vertex;
}

// Call this only once new_vertex_of holds every new vertex. An edgeless vertex goes to the new
// vertex on its unique vertex; with none, it is dropped from the mapping.
template <typename Model>
void map_unused_vertices(CornersLinesIdentifierImpl<Model>& identifier,
                         bool old_is_initial, const Line<Model::dim>& old_line,
                         const NewVertexOf& new_vertex_of) {
    const auto& mesh = old_line.mesh();
    const auto id = old_line.component_id();
    for (index_t vertex = 0; vertex < mesh.nb_vertices(); ++vertex) {
        if (!mesh.edges_around_vertex(vertex).empty()) {
            continue;
        }
        auto& mapping = identifier.mappings.mesh_vertices.lines;
        const MeshVertex old_vertex{old_line.id(), vertex};
        const auto it =
            new_vertex_of.find(identifier.model.unique_vertex({id, vertex}));
        if (it == new_vertex_of.end()) {
            // A non-initial vertex that nothing maps to needs no record, so it is skipped without
            // a warning.
            if (!old_is_initial && !mapping.has_mapping_output(old_vertex)) {
                continue;
            }
            Logger::log_warn("[CornersLinesIdentifier] Vertex ", vertex,
                             " of line ", old_line.id(),
                             " has no edge and no counterpart in the new "
                             "lines: it is deleted");
            // Said in the record: whatever reached it reaches nothing.
            if (mapping.has_mapping_output(old_vertex)) {
                mapping.delete_out(old_vertex);
            } else if (!mapping.has_mapping_input(old_vertex)) {
                mapping.map_to_nothing(old_vertex);
            }
            continue;
        }
        map_old_to_new_mesh_vertices(old_vertex, it->second, mapping,
                                     old_is_initial);
    }
}

// Instantiates both helpers for Section and BRep.
#define QUARN_INSTANTIATE_BOOKKEEPING(Model)                                   \
    template index_t registered_unique_vertex(                                 \
        const Model&, const ComponentID&, index_t, const char*);               \
    template void map_unused_vertices(CornersLinesIdentifierImpl<Model>&,      \
                                      bool, const Line<Model::dim>&,           \
                                      const NewVertexOf&)

QUARN_INSTANTIATE_BOOKKEEPING(Section);
QUARN_INSTANTIATE_BOOKKEEPING(BRep);
} // namespace internal
} // namespace quarn
