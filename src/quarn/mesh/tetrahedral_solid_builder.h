#pragma once

#include <array>
#include <memory>
#include <vector>

#include <quarn/mesh/solid_mesh_builder.h>
#include <quarn/mesh/tetrahedral_solid.h>

namespace quarn {
// Edits a TetrahedralSolid: every polyhedron is a tetrahedron stored in
// the solid's fixed facet convention.
template <index_t dimension>
class QUARN_MESH_API TetrahedralSolidBuilder
    : public SolidMeshBuilder<dimension> {
public:
    // Returns the builder registered for the solid's implementation;
    // throws OpenQuarnMeshException "Cannot create mesh builder with key:
    // <key>" when none is.
    static std::unique_ptr<TetrahedralSolidBuilder>
    create(TetrahedralSolid<dimension>& mesh);

    explicit TetrahedralSolidBuilder(TetrahedralSolid<dimension>& mesh);

    // Appends the tetrahedron of `vertices`, in this local order, and
    // returns its index. Throws OpenQuarnMeshException (kind 0) when a
    // vertex is out of range or repeated.
    index_t create_tetrahedron(const std::array<index_t, 4>& vertices);

    // Appends a tetrahedron given as a polyhedron: 4 vertices and 4
    // triangular facets, each opposite one vertex, consistently oriented.
    // When the facets are those of the convention for the given vertex
    // order (in any facet order, from any first vertex), the order is
    // kept; otherwise the local vertices are reordered so that the
    // convention's facets are the given ones with their orientation: the
    // vertex off the first facet comes first, then that facet's vertices
    // in its order. Throws OpenQuarnMeshException (kind 0) for any other
    // shape or orientation, and when a vertex is out of range or repeated.
    index_t create_polyhedron(
        absl::Span<const index_t> vertices,
        const std::vector<std::vector<local_index_t>>& facets) override;
};

using TetrahedralSolidBuilder3D = TetrahedralSolidBuilder<3>;
} // namespace quarn
