/*
 * Tests BRepRayTracing on two nested cubes that share one set of unique vertices. The outer block
 * is bounded by the big cube and the cavity cube; the inner block is bounded only by the cavity
 * cube. Each case checks one point against both blocks. Then a block from another BRep must throw.
 */
#include <quarn/model/brep_ray_tracing.h>

#include <gtest/gtest.h>

#include <quarn/basic/openquarn_exception.h>
#include <quarn/model/testing/model_fixtures.h>

namespace quarn {
namespace {
// The corners of the cube [0, size]^3, x fastest.
std::vector<Point<3>> cube_points(double size) {
    std::vector<Point<3>> points;
    for (int k = 0; k < 2; ++k) {
        for (int j = 0; j < 2; ++j) {
            for (int i = 0; i < 2; ++i) {
                // Vertex index is i + 2j + 4k, so vertex 0 is the origin and vertex 7 is (size,
                // size, size).
                points.push_back(Point<3>({i * size, j * size, k * size}));
            }
        }
    }
    return points;
}

// Adds the six quadrangles of a cube of vertices first to first + 7, each
// its own surface, bounding `block`; returns the surfaces.
std::vector<uuid> add_cube_boundary(BRep& brep, BRepBuilder& builder,
                                    const std::vector<Point<3>>& points,
                                    index_t first, const Block<3>& block) {
    std::vector<uuid> surfaces;
    // Faces in cube_points numbering, in order: z = 0, z = size, y = 0, y = size, x = 0, x = size.
    const std::vector<std::vector<index_t>> faces{{0, 2, 3, 1}, {4, 5, 7, 6},
                                                  {0, 1, 5, 4}, {2, 6, 7, 3},
                                                  {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (auto face : faces) {
        for (auto& vertex : face) {
            vertex += first;
        }
        const auto& surface =
            brep.surface(testing::add_surface(brep, builder, points, {face}));
        builder.add_surface_block_boundary_relationship(surface, block);
        surfaces.push_back(surface.id());
    }
    return surfaces;
}

TEST(BRepRayTracing, InsideOutsideAndBoundaryOfNestedBlocks) {
    // An outer cube of side 4 whose block is bounded by it and by an inner
    // cube of side 1 (a cavity), and an inner block filling the cavity.
    auto points = cube_points(4.);
    for (auto point : cube_points(1.)) {
        // The inner cube spans [1.5, 2.5]^3, strictly inside the outer one, with vertices 8 to 15.
        points.push_back(point + Point<3>({1.5, 1.5, 1.5}));
    }
    BRep brep;
    BRepBuilder builder{brep};
    testing::create_unique_vertices<BRep>(builder, points);
    const auto& outer = brep.block(builder.add_block());
    const auto& inner = brep.block(builder.add_block());
    add_cube_boundary(brep, builder, points, 0, outer);
    for (const auto& cavity :
         add_cube_boundary(brep, builder, points, 8, outer)) {
        builder.add_surface_block_boundary_relationship(brep.surface(cavity),
                                                        inner);
    }

    const BRepRayTracing tracing{brep};
    struct Case {
        Point<3> point;
        Position outer;
        Position inner;
    };
    // (0.5, 0.5, 0.5) lies between the cubes. A ray from (2, 2, 2) crosses one cavity wall and one
    // outer wall, an even count, so it is outside the outer block. (9, 2, 2) is beyond x = 4. (4,
    // 2, 2) lies on the outer face x = 4.
    const Case cases[] = {
        {Point<3>({0.5, 0.5, 0.5}), Position::inside, Position::outside},
        {Point<3>({2., 2., 2.}), Position::outside, Position::inside},
        {Point<3>({9., 2., 2.}), Position::outside, Position::outside},
        {Point<3>({4., 2., 2.}), Position::on_boundary, Position::outside},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.point.string());
        EXPECT_EQ(tracing.is_point_inside_block(test.point, outer), test.outer);
        EXPECT_EQ(tracing.is_point_inside_block(test.point, inner), test.inner);
    }

    BRep other;
    BRepBuilder other_builder{other};
    EXPECT_THROW(tracing.is_point_inside_block(
                     Point<3>{}, other.block(other_builder.add_block())),
                 OpenQuarnModelException);
}
} // namespace
} // namespace quarn
