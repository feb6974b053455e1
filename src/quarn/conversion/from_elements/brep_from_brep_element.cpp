/*
 * Builds a standalone BRep from a single polyhedron of a block mesh. After a range check, the
 * polyhedron's points and facets are copied into a polygonal surface. The surface is then
 * triangulated and its border curve extracted, and both are handed to convert_meshes_into_brep.
 */
#include <quarn/conversion/from_elements/brep_from_brep_element.h>

#include <functional>
#include <vector>

#include <quarn/basic/concat.h>
#include <quarn/conversion/common/curve_from_surface_borders.h>
#include <quarn/conversion/common/quarn_conversion_exception.h>
#include <quarn/conversion/from_meshes/meshes_conversion.h>
#include <quarn/mesh/edged_curve.h>
#include <quarn/mesh/point_set.h>
#include <quarn/mesh/polygonal_surface.h>
#include <quarn/mesh/solid_mesh.h>
#include <quarn/mesh/surface_mesh_builder.h>
#include <quarn/mesh/triangulate_surface_mesh.h>

namespace quarn {
namespace detail {
BRep build_brep_from_brep_element(const Block<3>& block, index_t polyhedron) {
    const auto& mesh = block.mesh();
    // Checked first so that the mesh is never queried with a bad polyhedron; the message names the
    // index, the block and its polyhedron count.
    if (polyhedron >= mesh.nb_polyhedra()) {
        throw QuarnConversionModelException(
            {}, ExceptionKind::INVALID_INPUT,
            concat("[build_brep_from_brep_element] Polyhedron ", polyhedron,
                   " out of range, Block ", block.id(), " has ",
                   mesh.nb_polyhedra()));
    }
    // Surface vertex k is local vertex k of the polyhedron, so the facets'
    // local vertices are the polygons.
    auto surface = PolygonalSurface<3>::create();
    auto builder = SurfaceMeshBuilder<3>::create(*surface);
    // Points are created in the polyhedron's vertex order, so surface vertex k is local vertex k.
    for (const auto vertex : mesh.polyhedron_vertices(polyhedron)) {
        builder->create_point(mesh.point(vertex));
    }
    const auto nb_facets = mesh.nb_polyhedron_facets(polyhedron);
    for (index_t f = 0; f < nb_facets; ++f) {
        // Local indices are used directly as polygon vertices, so the facet orientation of the
        // block mesh carries over.
        const auto locals = mesh.polyhedron_facet_local_vertices(
            {polyhedron, static_cast<local_index_t>(f)});
        builder->create_polygon(
            std::vector<index_t>(locals.begin(), locals.end()));
    }
    // Adjacencies are computed before triangulating and before the border is read from them; for a
    // closed polyhedron the border curve has no edge.
    builder->compute_polygon_adjacencies();
    triangulate_surface_mesh<3>(*surface, *builder);
    const auto border = curve_from_surface_borders<3>(*surface);
    // The conversion takes lists of references, so the curve and surface are wrapped rather than
    // moved.
    const std::vector<std::reference_wrapper<const EdgedCurve<3>>> curves{
        *border};
    const std::vector<std::reference_wrapper<const SurfaceMesh<3>>> surfaces{
        *surface};
    // Only the model of the conversion result is returned; its mappings are dropped.
    return convert_meshes_into_brep({}, curves, surfaces).model;
}
} // namespace detail
} // namespace quarn
