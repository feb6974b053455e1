#pragma once

#include <vector>

#include <quarn/basic/index.h>
#include <quarn/mesh/mesh_export.h>

namespace quarn {
template <index_t dimension>
class SolidMesh;

namespace detail {
// Finds the connected parts of a solid: polyhedra joined through their
// facet adjacency, read from both sides (a one-sided adjacency joins too).
// Keeps a reference to the solid.
template <index_t dimension>
class QUARN_MESH_API SolidIdentifier {
public:
    // Prepares to identify the parts of `mesh`; finds nothing yet.
    explicit SolidIdentifier(const SolidMesh<dimension>& mesh);

    // Groups the polyhedra into connected parts and returns the number of
    // parts. Linear in the number of polyhedron facets.
    index_t identify_polyhedra();

    // Returns the parts found by the last identify_polyhedra() (none
    // before): ordered by their smallest polyhedron, each listing its
    // polyhedra by increasing index.
    const std::vector<std::vector<index_t>>&
    identified_connected_polyhedra() const {
        return parts_;
    }

private:
    const SolidMesh<dimension>& mesh_;
    std::vector<std::vector<index_t>> parts_;
};
} // namespace detail
} // namespace quarn
