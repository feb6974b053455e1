/*
 * Converts a two-triangle surface to the triangulated implementation and checks that numbering,
 * adjacency, attributes, mesh id and registrations survive. It then checks that converting a
 * quadrangle throws and leaves the mesh in place.
 */
#include <quarn/model/convert_component_mesh.h>

#include <gtest/gtest.h>

#include <quarn/basic/openquarn_exception.h>
#include <quarn/mesh/attribute_variable.h>
#include <quarn/model/testing/model_fixtures.h>

namespace quarn {
namespace {
TEST(ConvertSurfaceMesh, KeepsNumberingAttributesAndRegistrations) {
    const std::vector<Point<3>> points{
        Point<3>({0., 0., 0.}), Point<3>({1., 0., 0.}), Point<3>({1., 1., 0.}),
        Point<3>({0., 1., 0.})};
    BRep brep;
    BRepBuilder builder{brep};
    testing::create_unique_vertices<BRep>(builder, points);
    const auto triangles =
        testing::add_surface(brep, builder, points, {{0, 1, 2}, {0, 2, 3}});
    const auto quad =
        testing::add_surface(brep, builder, points, {{0, 1, 2, 3}});
    // Polygon 1 gets region 7, so the copy of polygon attributes can be checked by its value.
    brep.surface(triangles)
        .mesh()
        .polygon_attribute_manager()
        .find_or_create_attribute<VariableAttribute, int>("region", 0)
        ->set_value(1, 7);
    const auto mesh_id = brep.surface(triangles).mesh().id();

    const MeshImpl triangulated{"OpenQuarnTriangulatedSurface3D"};
    convert_surface_mesh(brep, builder, brep.surface(triangles), triangulated);
    const auto& mesh = brep.surface(triangles).mesh();
    EXPECT_EQ(mesh.impl_name(), triangulated);
    EXPECT_EQ(mesh.id(), mesh_id);
    EXPECT_EQ(mesh.polygon_vertices(1), (PolygonVertices{0, 2, 3}));
    // Polygon 0 is (0, 1, 2), and its edge 2 runs from 2 to 0. That is the edge it shares with
    // polygon 1, which is (0, 2, 3).
    EXPECT_EQ(mesh.polygon_adjacent({0, 2}), 1u);
    EXPECT_EQ(
        mesh.polygon_attribute_manager().find_attribute<int>("region")->value(
            1),
        7);
    EXPECT_EQ(brep.unique_vertex({brep.surface(triangles).component_id(), 3}),
              3u);

    EXPECT_THROW(
        convert_surface_mesh(brep, builder, brep.surface(quad), triangulated),
        OpenQuarnMeshException);
    EXPECT_EQ(brep.surface(quad).mesh().nb_polygons(), 1u)
        << "the surface keeps its mesh";
}
} // namespace
} // namespace quarn
