#include <quarn/mesh/untriangulable_polygon.h>

#include <array>
#include <vector>

#include <gtest/gtest.h>

#include <quarn/mesh/surface_mesh.h>
#include <quarn/mesh/surface_mesh_builder.h>
#include <quarn/mesh/triangulated_surface.h>
#include <quarn/mesh/triangulated_surface_builder.h>
#include <quarn/mesh/triangulated_surface_conversion.h>

namespace quarn {
namespace {
// Each case: a good square (0, 1, 2, 3) and a triangle (1, 4, 2), then the
// polygon under test, made of those vertices and 5 to 8. The answer must
// agree with whether a triangulated copy can be made.
TEST(UntriangulablePolygon, NamesThePolygonThatStopsTheCopy) {
    const struct {
        const char* name;
        std::vector<std::array<double, 2>> extra_points;
        std::vector<PolygonVertices> extra_polygons;
        std::optional<index_t> expected;
    } cases[] = {
        {"good polygons", {}, {}, std::nullopt},
        {"triangle repeating a vertex", {}, {{4, 4, 1}}, 2},
        {"quad repeating a vertex", {}, {{4, 2, 2, 1}}, 2},
        {"collinear quad", {{4, 0}, {5, 0}, {6, 0}, {7, 0}}, {{5, 6, 7, 8}}, 2},
        {"bow tie", {{4, 0}, {6, 0}, {4, 2}, {7, 3}}, {{5, 6, 7, 8}}, 2},
        // A thin but real triangle is copied as it is.
        {"collinear triangle",
         {{4, 0}, {5, 0}, {6, 0}},
         {{5, 6, 7}},
         std::nullopt},
        // The first of two bad polygons, whatever makes each bad.
        {"bow tie before a repeated vertex",
         {{4, 0}, {6, 0}, {4, 2}, {7, 3}},
         {{5, 6, 7, 8}, {4, 4, 1}},
         2},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        auto mesh = SurfaceMesh<2>::create();
        auto builder = SurfaceMeshBuilder<2>::create(*mesh);
        for (const auto& xy : std::vector<std::array<double, 2>>{
                 {0, 0}, {1, 0}, {1, 1}, {0, 1}, {2, 0}}) {
            builder->create_point(Point<2>{xy});
        }
        for (const auto& xy : test.extra_points) {
            builder->create_point(Point<2>{xy});
        }
        builder->create_polygon(std::vector<index_t>{0, 1, 2, 3});
        builder->create_polygon(std::vector<index_t>{1, 4, 2});
        for (const auto& polygon : test.extra_polygons) {
            builder->create_polygon(polygon);
        }
        EXPECT_EQ(untriangulable_polygon(*mesh), test.expected);
        EXPECT_EQ(
            convert_surface_mesh_into_triangulated_surface(*mesh).has_value(),
            !test.expected.has_value());
    }
}

TEST(UntriangulablePolygon, TriangulatedSurfacesAreAlwaysCopied) {
    auto mesh = TriangulatedSurface<2>::create();
    auto builder = TriangulatedSurfaceBuilder<2>::create(*mesh);
    builder->create_point(Point<2>{{0, 0}});
    builder->create_point(Point<2>{{1, 0}});
    builder->create_polygon(std::vector<index_t>{0, 1, 1});
    EXPECT_EQ(untriangulable_polygon<2>(*mesh), std::nullopt);
    EXPECT_TRUE(
        convert_surface_mesh_into_triangulated_surface<2>(*mesh).has_value());
}
} // namespace
} // namespace quarn
