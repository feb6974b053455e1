/*
 * Edits a VertexSet through its private members. Vertices are added or removed in the attribute
 * manager first; then the mesh kind's hook runs so that its own storage follows. Removal goes
 * through one old-to-new index table. The attribute manager produces that table, and the hooks
 * reuse it.
 */
#include <quarn/mesh/vertex_set_builder.h>

#include <algorithm>

#include <quarn/basic/concat.h>
#include <quarn/basic/openquarn_exception.h>
#include <quarn/mesh/vertex_set.h>

namespace quarn {
VertexSetBuilder::VertexSetBuilder(VertexSet& mesh) : mesh_(mesh) {}

VertexSetBuilder::~VertexSetBuilder() = default;

index_t VertexSetBuilder::create_vertex() {
    return create_vertices(1);
}

index_t VertexSetBuilder::create_vertices(index_t count) {
    const auto first = mesh_.nb_vertices();
    // Written as a subtraction so first + count cannot wrap; the largest total accepted is NO_ID -
    // 1, so NO_ID never becomes a vertex index. E.g. with first = 10, any count above NO_ID - 11
    // throws.
    if (count > NO_ID - 1 - first) {
        throw OpenQuarnMeshException(
            {}, ExceptionKind::INVALID_INPUT,
            concat("[VertexSetBuilder::create_vertices] Too many vertices: ",
                   first, " + ", count));
    }
    // Resizing first means the hook already sees the new vertex count.
    mesh_.vertex_attributes_.resize(first + count);
    mesh_.on_vertices_created(count);
    return first;
}

std::vector<index_t> VertexSetBuilder::delete_isolated_vertices() {
    const auto nb_vertices = mesh_.nb_vertices();
    std::vector<bool> to_delete(nb_vertices, false);
    for (index_t v = 0; v < nb_vertices; ++v) {
        to_delete[v] = mesh_.is_vertex_isolated(v);
    }
    return remove_vertices(to_delete);
}

std::vector<index_t>
VertexSetBuilder::remove_vertices(const std::vector<bool>& to_delete) {
    if (to_delete.size() != mesh_.nb_vertices()) {
        throw OpenQuarnMeshException(
            {}, ExceptionKind::INVALID_INPUT,
            concat("[VertexSetBuilder::remove_vertices] ", to_delete.size(),
                   " flags given for ", mesh_.nb_vertices(), " vertices"));
    }
    // The attributes are compacted before the hook runs, as on_vertices_deleted expects.
    auto old2new = mesh_.vertex_attributes_.delete_elements(to_delete);
    // Nothing to delete leaves the mesh as it is, without a renumbering
    // pass over its elements.
    if (std::find(to_delete.begin(), to_delete.end(), true) !=
        to_delete.end()) {
        mesh_.on_vertices_deleted(to_delete, old2new);
    }
    return old2new;
}

void VertexSetBuilder::permute_vertex_attributes(
    const std::vector<index_t>& old2new) {
    mesh_.vertex_attributes_.permute_elements(old2new);
}

void VertexSetBuilder::set_id(const uuid& id) {
    IdentifierBuilder{mesh_}.set_id(id);
}

void VertexSetBuilder::set_name(std::string_view name) {
    IdentifierBuilder{mesh_}.set_name(name);
}
} // namespace quarn
