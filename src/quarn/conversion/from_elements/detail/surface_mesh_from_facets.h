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
