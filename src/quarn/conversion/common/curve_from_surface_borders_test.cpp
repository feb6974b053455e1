/*
 * Tests curve_from_surface_borders on small meshes built by the local surface helper. An open 3 x
 * 3 quad grid checks which vertices survive, their order, and that every edge lies on the outer
 * square. A triangle and a closed tetrahedron check the counts at the two extremes.
 */
#include <quarn/conversion/common/curve_from_surface_borders.h>

#include <gtest/gtest.h>

#include <quarn/mesh/edged_curve.h>
#include <quarn/mesh/surface_mesh.h>
#include <quarn/mesh/surface_mesh_builder.h>

namespace quarn {
namespace {
// Builds a mesh from points and polygons. Adjacencies are computed because the border edges are
// the polygon edges that have no adjacent polygon.
template <index_t dimension>
std::unique_ptr<SurfaceMesh<dimension>>
surface(const std::vector<Point<dimension>>& points,
        const std::vector<std::vector<index_t>>& polygons) {
    auto mesh = SurfaceMesh<dimension>::create();
    auto builder = SurfaceMeshBuilder<dimension>::create(*mesh);
    for (const auto& point : points) {
        builder->create_point(point);
    }
    for (const auto& polygon : polygons) {
        builder->create_polygon(polygon);
    }
    builder->compute_polygon_adjacencies();
    return mesh;
}

TEST(CurveFromSurfaceBorders, OpenSurfaceKeepsItsBorderVerticesInOrder) {
    // 3 x 3 unit squares as quads; vertex (i, j) is 4 j + i, the four
    // vertices 5, 6, 9, 10 are inside.
    std::vector<Point<2>> points;
    for (index_t j = 0; j < 4; ++j) {
        for (index_t i = 0; i < 4; ++i) {
            points.push_back(Point<2>({double(i), double(j)}));
        }
    }
    std::vector<std::vector<index_t>> quads;
    for (index_t j = 0; j < 3; ++j) {
        for (index_t i = 0; i < 3; ++i) {
            const auto c = 4 * j + i;
            // Quad corners run counter-clockwise. For i = 1 and j = 2, c = 9, giving the quad 9,
            // 10, 14, 13.
            quads.push_back({c, c + 1, c + 5, c + 4});
        }
    }
    const auto mesh = surface(points, quads);
    const auto curve = curve_from_surface_borders(*mesh);
    std::vector<index_t> border;
    // The expected border is vertices 0 to 15 minus the four inner ones, in increasing index,
    // which is the order the curve keeps: 12 vertices.
    for (index_t v = 0; v < 16; ++v) {
        if (v != 5 && v != 6 && v != 9 && v != 10) {
            border.push_back(v);
        }
    }
    ASSERT_EQ(curve->nb_vertices(), border.size());
    for (index_t k = 0; k < border.size(); ++k) {
        EXPECT_EQ(curve->point(k), points[border[k]]);
    }
    // Edges follow the polygons: the first one is edge 0 of quad 0, from
    // (0, 0) to (1, 0).
    ASSERT_EQ(curve->nb_edges(), 12u);
    const auto& first = curve->edge_vertices(0);
    EXPECT_EQ(curve->point(first[0]), points[0]);
    EXPECT_EQ(curve->point(first[1]), points[1]);
    for (index_t e = 0; e < curve->nb_edges(); ++e) {
        const auto& ends = curve->edge_vertices(e);
        const auto a = curve->point(ends[0]);
        const auto b = curve->point(ends[1]);
        // An edge is on the border when both of its ends share an x or y equal to 0 or 3, the
        // sides of the grid. For example, (3, 1) to (3, 2) matches on axis 0 with side 3.
        const bool on_border = [&a, &b] {
            for (index_t axis = 0; axis < 2; ++axis) {
                for (const double side : {0., 3.}) {
                    if (a.value(axis) == side && b.value(axis) == side) {
                        return true;
                    }
                }
            }
            return false;
        }();
        EXPECT_TRUE(on_border) << a.string() << " " << b.string();
    }
}

TEST(CurveFromSurfaceBorders, TriangleAndClosedSurface) {
    const std::vector<Point<3>> points{
        Point<3>({0., 0., 0.}), Point<3>({1., 0., 0.}), Point<3>({0., 1., 0.}),
        Point<3>({0., 0., 1.})};
    // A lone triangle has all three edges on the border, so no vertex is deleted.
    const auto triangle = surface(points, {{0, 1, 2}});
    const auto open = curve_from_surface_borders(*triangle);
    EXPECT_EQ(open->nb_vertices(), 3u);
    EXPECT_EQ(open->nb_edges(), 3u);

    // Every tetrahedron edge is shared by two faces, so there are no border edges, and every
    // vertex is isolated and deleted.
    const auto tetrahedron =
        surface(points, {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {0, 3, 2}});
    const auto closed = curve_from_surface_borders(*tetrahedron);
    EXPECT_EQ(closed->nb_vertices(), 0u);
    EXPECT_EQ(closed->nb_edges(), 0u);
}
} // namespace
} // namespace quarn
