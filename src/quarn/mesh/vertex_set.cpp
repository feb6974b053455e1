/*
 * Supplies the out-of-line parts of VertexSet: the range check used before vertex access, the copy
 * step that clones start from, and no-op hooks inherited by mesh kinds without per-vertex storage
 * or elements.
 */
#include <quarn/mesh/vertex_set.h>

#include <quarn/basic/concat.h>
#include <quarn/basic/openquarn_exception.h>

namespace quarn {
VertexSet::VertexSet() = default;

VertexSet::~VertexSet() = default;

void VertexSet::check_vertex(index_t vertex, const char* operation) const {
    // An index equal to the count is rejected too, so on an empty mesh every vertex check throws.
    if (vertex >= nb_vertices()) {
        throw OpenQuarnMeshException(
            {}, ExceptionKind::INVALID_INPUT,
            concat("[", operation, "] Vertex ", vertex,
                   " out of range, number of vertices: ", nb_vertices()));
    }
}

void VertexSet::copy_vertex_set(const VertexSet& other) {
    Identifier::operator=(other);
    vertex_attributes_.copy(other.vertex_attributes_);
}

void VertexSet::on_vertices_created(index_t /*count*/) {}

void VertexSet::on_vertices_deleted(const std::vector<bool>& /*to_delete*/,
                                    const std::vector<index_t>& /*old2new*/) {}

// With this default, delete_isolated_vertices flags nothing, so point-set-like kinds never lose a
// vertex.
bool VertexSet::is_vertex_isolated(index_t /*vertex*/) const {
    return false;
}
} // namespace quarn
