#include <quarn/model/surface_radial_sort.h>

#include <cmath>

#include <gtest/gtest.h>

#include <quarn/basic/openquarn_exception.h>
#include <quarn/basic/testing/expect_exception.h>
#include <quarn/geometry/mensuration.h>
#include <quarn/model/testing/model_fixtures.h>

namespace quarn {
namespace {
// Unique vertex 0 at the origin and 1 on the z axis: the line. Sheet k is
// a triangle (0, 1, 2 + k) leaving the line in the direction at
// `angles[k]` degrees around z.
struct Fan {
    explicit Fan(const std::vector<double>& angles) : builder(brep) {
        points = {Point<3>({0., 0., 0.}), Point<3>({0., 0., 1.})};
        for (const auto angle : angles) {
            const auto radians = angle * M_PI / 180.;
            points.push_back(
                Point<3>({std::cos(radians), std::sin(radians), 0.5}));
        }
        testing::create_unique_vertices<BRep>(builder, points);
        line = testing::add_line(brep, builder, points, {0, 1});
        for (index_t k = 0; k < angles.size(); ++k) {
            sheets.push_back(
                testing::add_surface(brep, builder, points, {{0, 1, 2 + k}}));
            builder.add_line_surface_boundary_relationship(
                brep.line(line), brep.surface(sheets.back()));
        }
    }

    BRep brep;
    BRepBuilder builder;
    std::vector<Point<3>> points;
    uuid line;
    std::vector<uuid> sheets;
};

TEST(SurfaceRadialSort, SheetsInAngularOrderAndNextFacesTheSameVolume) {
    for (const auto& angles :
         {std::vector<double>{90., 0.}, std::vector<double>{200., 10., 100.},
          std::vector<double>{270., 180., 90., 0.}}) {
        SCOPED_TRACE(angles.size());
        Fan fan{angles};
        const auto sorted =
            surface_radial_sort(fan.brep, fan.brep.line(fan.line));
        const auto nb = static_cast<index_t>(angles.size());
        ASSERT_EQ(sorted.nb_positions(), 2 * nb);
        // Sheets come by increasing angle (atan2 range, so from -180).
        std::vector<index_t> order(nb);
        for (index_t k = 0; k < nb; ++k) {
            order[k] = k;
        }
        const auto normalized = [](double angle) {
            return angle > 180. ? angle - 360. : angle;
        };
        std::sort(order.begin(), order.end(), [&](index_t a, index_t b) {
            return normalized(angles[a]) < normalized(angles[b]);
        });
        for (index_t k = 0; k < nb; ++k) {
            EXPECT_EQ(sorted.surface(2 * k).id, fan.sheets[order[k]]);
            EXPECT_EQ(sorted.surface(2 * k + 1).id, fan.sheets[order[k]]);
            EXPECT_NE(sorted.surface(2 * k).side,
                      sorted.surface(2 * k + 1).side);
            EXPECT_EQ(sorted.next(2 * k + 1), 2 * ((k + 1) % nb));
            EXPECT_EQ(sorted.next(sorted.next(2 * k + 1)), 2 * k + 1);
        }
        const auto found = sorted.find(SidedSurface{fan.sheets[0], false});
        EXPECT_EQ(found.size(), 1u);
    }
}

TEST(SurfaceRadialSort, LoneSheetFacesOneVolumeOnBothSides) {
    Fan fan{{30.}};
    const auto sorted = surface_radial_sort(fan.brep, fan.brep.line(fan.line));
    ASSERT_EQ(sorted.nb_positions(), 2u);
    EXPECT_EQ(sorted.next(0), 1u);
    EXPECT_EQ(sorted.next(1), 0u);
}

TEST(SurfaceRadialSort, FalseSideIsWhereTheNormalPoints) {
    // The triangle (0, 1, 2) at angle 0: normal (0,0,1) x (1,0,0.5) is +y,
    // the direction of increasing angle.
    Fan fan{{0.}};
    const auto sorted = surface_radial_sort(fan.brep, fan.brep.line(fan.line));
    EXPECT_TRUE(sorted.surface(0).side) << "towards decreasing angles";
    EXPECT_FALSE(sorted.surface(1).side) << "towards increasing angles";
}

TEST(SurfaceRadialSort, InternalLineGivesTwoSheetsOfOneSurface) {
    const std::vector<Point<3>> points{
        Point<3>({0., 0., 0.}), Point<3>({0., 0., 1.}), Point<3>({1., 0., 0.5}),
        Point<3>({-1., 0., 0.5})};
    BRep brep;
    BRepBuilder builder{brep};
    testing::create_unique_vertices<BRep>(builder, points);
    const auto& line =
        brep.line(testing::add_line(brep, builder, points, {0, 1}));
    const auto& surface = brep.surface(
        testing::add_surface(brep, builder, points, {{0, 1, 2}, {1, 0, 3}}));
    builder.add_line_surface_internal_relationship(line, surface);
    const auto sorted = surface_radial_sort(brep, line);
    ASSERT_EQ(sorted.nb_positions(), 4u);
    EXPECT_EQ(sorted.find(SidedSurface{surface.id(), false}).size(), 2u);
    // Both polygons face +y: the half-space y > 0 is faced by the false
    // side of both sheets, the other half-space by their true sides.
    const auto& upper = sorted.surface(1);
    const auto& next = sorted.surface(sorted.next(1));
    EXPECT_FALSE(upper.side);
    EXPECT_FALSE(next.side);
    EXPECT_TRUE(sorted.surface(sorted.next(0)).side);
}

TEST(SurfaceRadialSort, OutsideOfAClosedShellIsItsFalseSide) {
    // A tetrahedron's boundary as one surface with outward normals; the
    // line runs along its edge 0-1.
    const std::vector<Point<3>> points{
        Point<3>({0., 0., 0.}), Point<3>({0., 0., 1.}), Point<3>({1., 0., 0.}),
        Point<3>({0., 1., 0.})};
    const std::vector<std::vector<index_t>> outward{
        {0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
    BRep brep;
    BRepBuilder builder{brep};
    testing::create_unique_vertices<BRep>(builder, points);
    const auto& line =
        brep.line(testing::add_line(brep, builder, points, {0, 1}));
    const auto& shell =
        brep.surface(testing::add_surface(brep, builder, points, outward));
    builder.add_line_surface_boundary_relationship(line, shell);

    // The signed volume of the outward shell is non-positive.
    const Point<3> apex{{0.2, 0.2, 0.2}};
    double volume = 0;
    const auto& mesh = shell.mesh();
    for (index_t p = 0; p < mesh.nb_polygons(); ++p) {
        const auto vertices = mesh.polygon_vertices(p);
        for (std::size_t k = 2; k < vertices.size(); ++k) {
            volume += tetrahedron_signed_volume(
                {mesh.point(vertices[0]), mesh.point(vertices[k - 1]),
                 mesh.point(vertices[k]), apex});
        }
    }
    EXPECT_LT(volume, 0.);

    // Around the line, the faces looking outside are both false sides and
    // face each other; so are the true sides inside.
    const auto sorted = surface_radial_sort(brep, line);
    ASSERT_EQ(sorted.nb_positions(), 4u);
    for (index_t position = 0; position < 4; ++position) {
        EXPECT_EQ(sorted.surface(sorted.next(position)).side,
                  sorted.surface(position).side);
    }
    EXPECT_EQ(sorted.find(SidedSurface{shell.id(), false}).size(), 2u);
}

TEST(SurfaceRadialSort, LineWithoutEdgeThrows) {
    BRep brep;
    BRepBuilder builder{brep};
    EXPECT_THROW(surface_radial_sort(brep, brep.line(builder.add_line())),
                 OpenQuarnModelException);
}

// Unique vertices 0 and 1 both at the origin, 2 on the z axis, 3 and 4
// around it at angles 0 and 90 degrees; a line along `chain` and sheets
// bounded by it.
struct CollapsedStart {
    explicit CollapsedStart(const std::vector<index_t>& chain)
        : builder(brep), points{Point<3>({0., 0., 0.}), Point<3>({0., 0., 0.}),
                                Point<3>({0., 0., 1.}), Point<3>({1., 0., 0.5}),
                                Point<3>({0., 1., 0.5})} {
        testing::create_unique_vertices<BRep>(builder, points);
        line = testing::add_line(brep, builder, points, chain);
    }

    uuid add_sheet(const std::vector<index_t>& triangle) {
        return testing::add_surface(brep, builder, points, {triangle});
    }

    void bound(const std::vector<uuid>& sheets) {
        for (const auto& id : sheets) {
            builder.add_line_surface_boundary_relationship(brep.line(line),
                                                           brep.surface(id));
        }
    }

    SortedSurfaces sort() const {
        return surface_radial_sort(brep, brep.line(line));
    }

    BRep brep;
    BRepBuilder builder;
    std::vector<Point<3>> points;
    uuid line;
};

TEST(SurfaceRadialSort, SortsAroundTheFirstEdgeOfNonZeroLength) {
    // Edge 0 collapses onto the origin; the sheets hang on edge 1 only.
    CollapsedStart model{{0, 1, 2}};
    const auto later = model.add_sheet({1, 2, 4});
    const auto first = model.add_sheet({1, 2, 3});
    model.bound({later, first});
    const auto sorted = model.sort();
    ASSERT_EQ(sorted.nb_positions(), 4u) << "both sheets found on edge 1";
    EXPECT_EQ(sorted.surface(0).id, first) << "angle 0 comes before 90";
    EXPECT_EQ(sorted.surface(2).id, later);
}

TEST(SurfaceRadialSort, LineOfDegenerateEdgesThrows) {
    CollapsedStart model{{0, 1}};
    testing::expect_invalid_input<OpenQuarnModelException>(
        [&] { model.sort(); }, "[surface_radial_sort] Every edge of Line");
}

TEST(SurfaceRadialSort, CoplanarSheetsComeInRelationOrder) {
    // Two surfaces on the same triangle: equal angles, so the order of the
    // relations decides, whatever their random uuids.
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed);
        CollapsedStart model{{1, 2}};
        std::vector<uuid> sheets{model.add_sheet({1, 2, 3}),
                                 model.add_sheet({1, 2, 3})};
        if (reversed) {
            std::swap(sheets[0], sheets[1]);
        }
        model.bound(sheets);
        const auto sorted = model.sort();
        ASSERT_EQ(sorted.nb_positions(), 4u);
        EXPECT_EQ(sorted.surface(0).id, sheets[0]);
        EXPECT_EQ(sorted.surface(2).id, sheets[1]);
    }
}
} // namespace
} // namespace quarn
