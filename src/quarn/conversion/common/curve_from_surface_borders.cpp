/*
 * Extracts the border of a surface mesh as an edged curve. All surface vertices are copied first,
 * so the vertex indices of polygon edges can be used directly as curve vertex indices. Then each
 * border edge becomes a curve edge, and any vertex that no edge uses is removed at the end.
 */
#include <quarn/conversion/common/curve_from_surface_borders.h>

#include <quarn/mesh/edged_curve.h>
#include <quarn/mesh/edged_curve_builder.h>
#include <quarn/mesh/surface_mesh.h>

namespace quarn {
template <index_t dimension>
std::unique_ptr<EdgedCurve<dimension>>
curve_from_surface_borders(const SurfaceMesh<dimension>& surface) {
    auto curve = EdgedCurve<dimension>::create();
    auto builder = EdgedCurveBuilder<dimension>::create(*curve);
    builder->create_vertices(surface.nb_vertices());
    for (index_t vertex = 0; vertex < surface.nb_vertices(); ++vertex) {
        builder->set_point(vertex, surface.point(vertex));
    }
    for (index_t polygon = 0; polygon < surface.nb_polygons(); ++polygon) {
        for (const auto& edge : surface.polygon_edges_on_border(polygon)) {
            const auto vertices = surface.polygon_edge_vertices(edge);
            builder->create_edge(vertices[0], vertices[1]);
        }
    }
    // Deleting isolated vertices last drops the interior vertices. A closed surface loses all of
    // them.
    builder->delete_isolated_vertices();
    return curve;
}

template QUARN_CONVERSION_API std::unique_ptr<EdgedCurve<2>>
curve_from_surface_borders(const SurfaceMesh<2>&);
template QUARN_CONVERSION_API std::unique_ptr<EdgedCurve<3>>
curve_from_surface_borders(const SurfaceMesh<3>&);
} // namespace quarn
