#pragma once

#include <memory>
#include <vector>

#include <absl/types/span.h>

#include <quarn/basic/index.h>
#include <quarn/mesh/mesh_export.h>

namespace quarn {
template <index_t dimension>
class SolidMesh;
template <index_t dimension>
class SolidMeshBuilder;

// A solid made of some polyhedra of another.
template <index_t dimension>
struct ExtractedPolyhedra {
    std::unique_ptr<SolidMesh<dimension>> mesh;
    // Vertex v of `mesh` copies source vertex source_vertices[v].
    std::vector<index_t> source_vertices;
};

// Returns a solid of the source's implementation holding the polyhedra
// `polyhedra` of `source`, polyhedron i copying polyhedra[i] with the same
// local vertices and facets. Its vertices are the source vertices these
// polyhedra use, in increasing source order, at the same points. An
// adjacency between two extracted polyhedra is kept, from each side as the
// source has it; facets towards other polyhedra are on the border. Vertex
// and polyhedron attributes are carried over, and the edge and facet lists
// are enabled when the source's are. Costs time and memory in the size of
// the extracted polyhedra, not of the source. Throws
// OpenQuarnMeshException (kind 0) when a polyhedron is out of range or
// listed twice.
template <index_t dimension>
QUARN_MESH_API ExtractedPolyhedra<dimension>
extract_solid_polyhedra(const SolidMesh<dimension>& source,
                        absl::Span<const index_t> polyhedra);

// Appends to `builder` a polyhedron on its vertices `vertices` with the
// local vertices and facets of `polyhedron` of `source`, whose
// implementation the builder's mesh shares; returns its index. Tetrahedra
// take the tetrahedron entry when the builder offers it.
template <index_t dimension>
QUARN_MESH_API index_t create_polyhedron_as(
    SolidMeshBuilder<dimension>& builder, const SolidMesh<dimension>& source,
    index_t polyhedron, absl::Span<const index_t> vertices);
} // namespace quarn
