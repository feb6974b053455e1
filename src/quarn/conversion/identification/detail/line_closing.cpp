#include <quarn/conversion/identification/detail/corners_lines_identifier_impl.h>

namespace quarn {
namespace internal {
namespace {
// Moves the mapping outputs of the line's vertices to their new indices:
// vertex v now stands at target[v] (NO_ID: nowhere). Targets are smaller
// than the vertices they come from, so walking by increasing index never
// erases an output placed before.
void renumber_outputs(GenericMapping<MeshVertex>& mapping, const uuid& line,
                      bool initial, const std::vector<index_t>& target) {
    for (index_t vertex = 0; vertex < target.size(); ++vertex) {
        if (target[vertex] == vertex) {
            continue;
        }
        const MeshVertex old_vertex{line, vertex};
        if (mapping.has_mapping_output(old_vertex)) {
            if (target[vertex] != NO_ID) {
                const auto inputs = mapping.out2in(old_vertex);
                for (const auto& input : inputs) {
                    mapping.map(input, {line, target[vertex]});
                }
            }
            mapping.erase_out(old_vertex);
        } else if (initial && target[vertex] != NO_ID &&
                   !mapping.has_mapping_input(old_vertex)) {
            // An initial vertex that was itself until now.
            mapping.map(old_vertex, {line, target[vertex]});
        }
    }
}
} // namespace

template <typename Model>
void merge_close_line_without_corner(
    CornersLinesIdentifierImpl<Model>& identifier, const UuidSet& initial_lines,
    const uuid& line_id) {
    const auto& model = identifier.model;
    auto& builder = identifier.builder;
    const auto& line = model.line(line_id);
    const auto& mesh = line.mesh();
    if (mesh.nb_vertices() == mesh.nb_edges()) {
        return;
    }
    const auto id = line.component_id();
    auto mesh_builder = builder.line_mesh_builder(line_id);
    // Each vertex on an already seen unique vertex is welded onto the
    // first vertex seen there.
    absl::flat_hash_map<index_t, index_t> first_of;
    std::vector<index_t> welded_onto(mesh.nb_vertices(), NO_ID);
    for (index_t vertex = 0; vertex < mesh.nb_vertices(); ++vertex) {
        const auto unique_vertex = model.unique_vertex({id, vertex});
        if (unique_vertex == NO_ID) {
            continue;
        }
        const auto [it, inserted] = first_of.try_emplace(unique_vertex, vertex);
        if (inserted) {
            continue;
        }
        welded_onto[vertex] = it->second;
        const auto around = mesh.edges_around_vertex(vertex);
        for (const auto& end : around) {
            mesh_builder->set_edge_vertex(end, it->second);
        }
    }
    const auto old2new = mesh_builder->delete_isolated_vertices();
    builder.update_unique_vertices(id, old2new);
    std::vector<index_t> target(old2new);
    for (index_t vertex = 0; vertex < target.size(); ++vertex) {
        if (target[vertex] == NO_ID && welded_onto[vertex] != NO_ID) {
            target[vertex] = old2new[welded_onto[vertex]];
        }
    }
    renumber_outputs(identifier.mappings.mesh_vertices.lines, line_id,
                     initial_lines.contains(line_id), target);
}

template void
merge_close_line_without_corner(CornersLinesIdentifierImpl<Section>&,
                                const UuidSet&, const uuid&);
template void merge_close_line_without_corner(CornersLinesIdentifierImpl<BRep>&,
                                              const UuidSet&, const uuid&);
} // namespace internal
} // namespace quarn
