/*
 * Turns a 2D surface whose polygon attribute labels regions into a Section. The attribute is
 * looked up first, so a bad name throws before anything changes. cut_along_attribute then unsets,
 * in the caller's own surface, every adjacency between polygons whose values differ, so the region
 * boundaries become border edges. Only after that is the border curve taken, and it goes to
 * convert_meshes_into_section together with the surface, with no point sets and the default
 * tolerance.
 */
#include <quarn/conversion/from_meshes/attribute_conversion.h>

#include <functional>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <quarn/basic/logger.h>
#include <quarn/conversion/common/curve_from_surface_borders.h>
#include <quarn/conversion/common/detail/region_attribute.h>
#include <quarn/conversion/from_meshes/meshes_conversion.h>
#include <quarn/mesh/attribute_base.h>
#include <quarn/mesh/edged_curve.h>
#include <quarn/mesh/surface_mesh.h>
#include <quarn/mesh/surface_mesh_builder.h>

namespace quarn {
namespace {
constexpr const char* OPERATION = "convert_surface_into_section_from_attribute";

// Unsets the adjacency between polygons of different regions. Each polygon
// writes only its own edges' adjacency and reads only attribute values, so
// the polygons are independent.
void cut_along_attribute(SurfaceMesh<2>& surface, const AttributeBase& region) {
    auto builder = SurfaceMeshBuilder<2>::create(surface);
    // An empty surface gives an empty range and no work; otherwise tbb splits the polygon indices
    // into chunks that run in parallel, all sharing the one builder.
    tbb::parallel_for(tbb::blocked_range<index_t>{0, surface.nb_polygons()},
                      [&surface, &region,
                       &builder](const tbb::blocked_range<index_t>& range) {
                          for (auto polygon = range.begin();
                               polygon != range.end(); ++polygon) {
                              for (local_index_t e = 0;
                                   e < surface.nb_polygon_edges(polygon); ++e) {
                                  const PolygonEdge edge{polygon, e};
                                  const auto adjacent =
                                      surface.polygon_adjacent(edge);
                                  // Edges without a neighbour are skipped. Both polygons of a
                                  // differing pair reach this test, each from its own side, and
                                  // each unsets only its own edge: with values 1, 1, 2, 2 on the
                                  // tests' four triangles, the middle edge gives two new border
                                  // edges.
                                  if (adjacent && !region.same_generic_values(
                                                      polygon, *adjacent)) {
                                      builder->unset_polygon_adjacent(edge);
                                  }
                              }
                          }
                      });
}
} // namespace

SurfaceAttributeConversion
convert_surface_into_section_from_attribute(SurfaceMesh<2>& surface,
                                            std::string_view attribute_name) {
    Logger::log_trace("Converting Surface into Section from attribute");
    const auto region = detail::find_region_attribute(
        surface.polygon_attribute_manager(), attribute_name, OPERATION,
        "[convert_surface_into_section_from_attribute] Attribute not found.");
    cut_along_attribute(surface, *region);
    // Taken from the surface after the cut; border and surface must outlive the call below, as the
    // arrays only refer to them.
    const auto border = curve_from_surface_borders(surface);
    const std::reference_wrapper<const EdgedCurve<2>> curves[]{*border};
    const std::reference_wrapper<const SurfaceMesh<2>> surfaces[]{surface};
    auto converted = convert_meshes_into_section({}, curves, surfaces);
    // Only the model and the element and vertex mappings are passed on; the other mappings are
    // dropped.
    return {std::move(converted.model),
            std::move(converted.mappings.mesh_elements),
            std::move(converted.mappings.mesh_vertices)};
}
} // namespace quarn
