/*
 * Keeps a solid's distinct edges in a SolidElementList keyed by vertex pairs. add_polyhedron and
 * remove_polyhedron map each layout edge of a polyhedron to a mesh vertex pair and count one use
 * more or less. The public lookups check their arguments against the list's sizes before reading
 * it.
 */
#include <quarn/mesh/solid_edges.h>

#include <quarn/basic/concat.h>
#include <quarn/basic/openquarn_exception.h>
#include <quarn/mesh/detail/solid_layouts.h>

namespace quarn {
// Sized to the mesh's vertex count, which on_vertices_created and on_vertices_deleted keep in
// step.
SolidEdges::SolidEdges(index_t nb_vertices) : list_(nb_vertices) {}

SolidEdges::~SolidEdges() = default;

const std::array<index_t, 2>& SolidEdges::edge_vertices(index_t edge) const {
    if (edge >= nb_edges()) {
        throw OpenQuarnMeshException(
            {}, ExceptionKind::INVALID_INPUT,
            concat("[SolidEdges::edge_vertices] Edge ", edge,
                   " out of range, number of edges: ", nb_edges()));
    }
    return list_.vertices(edge);
}

std::optional<index_t>
SolidEdges::edge_from_vertices(const std::array<index_t, 2>& vertices) const {
    for (const auto vertex : vertices) {
        // Both vertices are checked first, so {0, 5} on five vertices throws instead of returning
        // empty.
        if (vertex >= list_.nb_vertices()) {
            throw OpenQuarnMeshException(
                {}, ExceptionKind::INVALID_INPUT,
                concat("[SolidEdges::edge_from_vertices] Vertex ", vertex,
                       " out of range, number of vertices: ",
                       list_.nb_vertices()));
        }
    }
    return list_.find(vertices);
}

std::unique_ptr<SolidEdges> SolidEdges::clone() const {
    std::unique_ptr<SolidEdges> clone{new SolidEdges{0}};
    clone->list_.copy(list_);
    return clone;
}

void SolidEdges::add_polyhedron(const detail::SolidLayout& layout,
                                absl::Span<const index_t> vertices) {
    for (const auto& edge : layout.edges) {
        // A local pair (a, b) becomes (vertices[a], vertices[b]) with its order kept, e.g. (1, 2)
        // of [0, 2, 1, 4] becomes 2-1.
        list_.add_use({vertices[edge[0]], vertices[edge[1]]});
    }
}

void SolidEdges::remove_polyhedron(const detail::SolidLayout& layout,
                                   absl::Span<const index_t> vertices) {
    for (const auto& edge : layout.edges) {
        list_.remove_use({vertices[edge[0]], vertices[edge[1]]});
    }
}
} // namespace quarn
