#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <absl/types/span.h>

#include <quarn/basic/index.h>
#include <quarn/basic/named_type.h>
#include <quarn/conversion/conversion_export.h>
#include <quarn/mesh/element_identifiers.h>

namespace quarn {
template <index_t dimension>
class SolidMesh;
template <index_t dimension>
class SurfaceMesh;

namespace detail {
// Returns the facet-list index of every polyhedron facet on the border of
// `solid`, polyhedron by polyhedron, in local facet order (a facet on the
// border on both sides comes twice). The facet list must be enabled.
QUARN_CONVERSION_API std::vector<index_t>
border_facets(const SolidMesh<3>& solid);

// Unsets, on both sides, the adjacency across every facet flagged in
// `is_surface_facet` (one flag per entry of the solid's facet list).
QUARN_CONVERSION_API void
remove_adjacencies_on_facets(SolidMesh<3>& solid,
                             const std::vector<bool>& is_surface_facet);

// Returns, for every edge of the solid's edge list, the number of the
// listed facets that contain it. Both lists must be enabled.
QUARN_CONVERSION_API std::vector<index_t>
count_facet_edges(const SolidMesh<3>& solid, absl::Span<const index_t> facets);

// A surface mesh made of solid facets.
struct SurfaceFromFacets {
    std::unique_ptr<SurfaceMesh<3>> mesh;
    // Surface mesh vertex v copies solid vertex solid_vertices[v].
    std::vector<index_t> solid_vertices;
};

// Returns a surface mesh of implementation `impl` with one polygon per
// listed facet, in list order and with the facet's vertex order, and one
// vertex per solid vertex at its first use. Its adjacency is computed, its
// polygons oriented consistently per connected part (a part that cannot be
// oriented is left as it is, with a warning), then cut across every
// polygon edge whose two solid vertices satisfy `is_cut`.
QUARN_CONVERSION_API SurfaceFromFacets surface_mesh_from_facets(
    const SolidMesh<3>& solid, absl::Span<const index_t> facets,
    const MeshImpl& impl, const std::function<bool(index_t, index_t)>& is_cut);
} // namespace detail
} // namespace quarn
