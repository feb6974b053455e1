#pragma once

#include <vector>

#include <quarn/basic/index.h>
#include <quarn/mesh/mesh_export.h>

namespace quarn {
template <index_t dimension>
class SurfaceMesh;

namespace detail {
// Finds the connected parts of a surface mesh: polygons joined through
// their adjacency, read from both sides (a one-sided adjacency joins too).
// Keeps a reference to the mesh.
template <index_t dimension>
class QUARN_MESH_API SurfaceIdentifier {
public:
    // Prepares to identify the parts of `mesh`; finds nothing yet.
    explicit SurfaceIdentifier(const SurfaceMesh<dimension>& mesh);

    // Groups the polygons into connected parts and returns the number of
    // parts. Linear in the number of polygon edges.
    index_t identify_polygons();

    // Returns the parts found by the last identify_polygons() (none
    // before): ordered by their smallest polygon, each listing its
    // polygons by increasing index.
    const std::vector<std::vector<index_t>>&
    identified_connected_polygons() const {
        return parts_;
    }

private:
    const SurfaceMesh<dimension>& mesh_;
    std::vector<std::vector<index_t>> parts_;
};
} // namespace detail
} // namespace quarn
