/*
 * Checks build_brep_from_brep_element on a block obtained by converting a Kuhn grid of one cell
 * with no listed corners, lines or surfaces. A reference BRep is built by hand from the same four
 * triangles with an empty border curve and converted the same way, and the two are compared. A
 * second case checks the out-of-range error and its message.
 */
#include <quarn/conversion/from_elements/brep_from_brep_element.h>

#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include <quarn/basic/testing/expect_exception.h>
#include <quarn/conversion/common/quarn_conversion_exception.h>
#include <quarn/conversion/from_elements/solid_elements_conversion.h>
#include <quarn/conversion/from_meshes/meshes_conversion.h>
#include <quarn/mesh/edged_curve.h>
#include <quarn/mesh/point_set.h>
#include <quarn/mesh/surface_mesh_builder.h>
#include <quarn/mesh/testing/solid_grids.h>
#include <quarn/mesh/triangulated_surface.h>

namespace quarn {
namespace {
TEST(BuildBRepFromBRepElement, TetrahedronIsItsFourFacesConverted) {
    auto solid = testing::kuhn_grid({1, 1, 1});
    // Empty corner, line and surface lists leave one block, read below as blocks()[0].
    const auto conversion =
        convert_solid_elements_into_brep(*solid, {}, {}, {});
    const auto& block = conversion.model.blocks()[0];
    const auto& mesh = block.mesh();
    // Any valid polyhedron index would do; the other test expects index 6 to be past the end.
    const index_t tetrahedron = 3;
    const auto model = detail::build_brep_from_brep_element(block, tetrahedron);

    // The same closed surface of four triangles, made by hand, with an
    // empty border curve.
    auto faces = TriangulatedSurface<3>::create();
    auto builder = SurfaceMeshBuilder<3>::create(*faces);
    for (const auto v : mesh.polyhedron_vertices(tetrahedron)) {
        builder->create_point(mesh.point(v));
    }
    // A tetrahedron has four triangular facets, so the reference surface is already triangulated
    // and needs no triangulation step.
    for (local_index_t f = 0; f < 4; ++f) {
        const auto locals =
            mesh.polyhedron_facet_local_vertices({tetrahedron, f});
        builder->create_polygon(
            std::vector<index_t>(locals.begin(), locals.end()));
    }
    builder->compute_polygon_adjacencies();
    // An empty curve stands for the border of a closed surface, which has no border edge.
    const auto border = EdgedCurve<3>::create();
    const std::vector<std::reference_wrapper<const EdgedCurve<3>>> curves{
        *border};
    const std::vector<std::reference_wrapper<const SurfaceMesh<3>>> surfaces{
        *faces};
    const auto expected = convert_meshes_into_brep({}, curves, surfaces).model;

    EXPECT_EQ(model.nb_corners(), expected.nb_corners());
    EXPECT_EQ(model.nb_lines(), expected.nb_lines());
    ASSERT_EQ(model.nb_surfaces(), 1u);
    ASSERT_EQ(expected.nb_surfaces(), 1u);
    EXPECT_EQ(model.nb_blocks(), 1u);
    EXPECT_EQ(model.nb_blocks(), expected.nb_blocks());
    // The four tetrahedron corners are the only unique vertices, so nothing is duplicated.
    EXPECT_EQ(model.nb_unique_vertices(), 4u);
    const auto& surface = model.surfaces()[0].mesh();
    const auto& reference = expected.surfaces()[0].mesh();
    ASSERT_EQ(surface.nb_polygons(), 4u);
    ASSERT_EQ(surface.nb_vertices(), reference.nb_vertices());
    // Points and polygons are compared index by index, so both builds must create vertices and
    // triangles in the same order.
    for (index_t v = 0; v < surface.nb_vertices(); ++v) {
        EXPECT_EQ(surface.point(v), reference.point(v));
    }
    for (index_t p = 0; p < surface.nb_polygons(); ++p) {
        EXPECT_EQ(surface.polygon_vertices(p), reference.polygon_vertices(p));
    }
    // The single surface must bound the single block.
    EXPECT_TRUE(model.is_boundary(model.surfaces()[0], model.blocks()[0]));
}

TEST(BuildBRepFromBRepElement, PolyhedronOutOfRange) {
    auto solid = testing::kuhn_grid({1, 1, 1});
    const auto conversion =
        convert_solid_elements_into_brep(*solid, {}, {}, {});
    // The check matches the start of the message, so the trailing polyhedron count is not part of
    // the test.
    testing::expect_invalid_input<QuarnConversionModelException>(
        [&] {
            detail::build_brep_from_brep_element(conversion.model.blocks()[0],
                                                 6);
        },
        "[build_brep_from_brep_element] Polyhedron 6 out of range");
}
} // namespace
} // namespace quarn
