/*
 * Tests surface_facets_from_attribute on two tetrahedra and on a grid of cubes. The cases are
 * equal, different and NaN values, integer ids against doubles near float precision, and the walls
 * between three regions. Two error cases cover an absent attribute and a non-numeric one.
 */
#include <quarn/conversion/common/surface_facets_from_attribute.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include <quarn/basic/testing/expect_exception.h>
#include <quarn/conversion/common/quarn_conversion_exception.h>
#include <quarn/mesh/attribute_variable.h>
#include <quarn/mesh/testing/solid_grids.h>

namespace quarn {
namespace {
// Two tetrahedra sharing the facet (1, 2, 3).
std::unique_ptr<TetrahedralSolid<3>> two_tetrahedra() {
    auto solid = TetrahedralSolid<3>::create();
    auto builder = TetrahedralSolidBuilder<3>::create(*solid);
    for (const auto& point : {Point<3>({0., 0., 0.}), Point<3>({1., 0., 0.}),
                              Point<3>({0., 1., 0.}), Point<3>({0., 0., 1.}),
                              Point<3>({1., 1., 1.})}) {
        builder->create_point(point);
    }
    builder->create_tetrahedron({0, 1, 2, 3});
    // The second tetrahedron reuses points 1, 2 and 3 and adds point 4, so the two share only that
    // triangle.
    builder->create_tetrahedron({4, 1, 3, 2});
    // Adjacency must be computed, since the function skips every facet without an adjacent
    // polyhedron; without this call every result would be empty.
    builder->compute_polyhedron_adjacencies();
    return solid;
}

// Finds or creates the polyhedron attribute "region" of type T with default T{}, and writes
// values[p] to polyhedron p.
template <typename T>
void set_values(const SolidMesh<3>& solid, const std::vector<T>& values) {
    auto attribute =
        solid.polyhedron_attribute_manager()
            .find_or_create_attribute<VariableAttribute, T>("region", T{});
    for (index_t p = 0; p < values.size(); ++p) {
        attribute->set_value(p, values[p]);
    }
}

TEST(SurfaceFacetsFromAttribute, SharedFacetOnceWhenValuesDiffer) {
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::vector<double> values;
        bool separated;
    };
    // Each case builds a fresh solid, so the enabled check after the call tests the function's own
    // switching on of the facet list.
    for (const auto& [name, values, separated] :
         {Case{"different", {1., 2.}, true}, Case{"equal", {3., 3.}, false},
          // A NaN differs from every value, itself included.
          Case{"both NaN", {nan, nan}, true}}) {
        SCOPED_TRACE(name);
        auto solid = two_tetrahedra();
        set_values(*solid, values);
        const auto facets = surface_facets_from_attribute(*solid, "region");
        ASSERT_TRUE(solid->are_facets_enabled());
        if (!separated) {
            EXPECT_TRUE(facets.empty());
            continue;
        }
        ASSERT_EQ(facets.size(), 1u);
        // The one facet found must be the triangle of points 1, 2 and 3, the only facet both
        // tetrahedra have.
        EXPECT_EQ(facets[0],
                  solid->facets()
                      .facet_from_vertices(std::vector<index_t>{1, 2, 3})
                      .value());
    }
    // Integer ids compare exactly: 2^24 and 2^24 + 1 are two regions as
    // ids, one as floating values (read as floats).
    for (const bool ids : {true, false}) {
        SCOPED_TRACE(ids ? "ids" : "doubles");
        auto solid = two_tetrahedra();
        if (ids) {
            // 16777216 is 2^24. 2^24 + 1 needs 25 significant bits, but a float keeps 24, so it
            // rounds to 2^24. Read as floats, the two doubles are therefore equal, while the
            // integer ids differ.
            set_values<index_t>(*solid, {16777216u, 16777217u});
        } else {
            set_values<double>(*solid, {16777216., 16777217.});
        }
        // One separating facet for the ids, none for the doubles.
        EXPECT_EQ(surface_facets_from_attribute(*solid, "region").size(),
                  ids ? 1u : 0u);
    }
}

TEST(SurfaceFacetsFromAttribute, RegionGridGivesTheWallsBetweenRegions) {
    // 3 x 2 x 1 cubes; regions by integer id: cube column x in [0, 1) is
    // region 0, x in [1, 3) is region 1 except cube (2, 1), region 2. The
    // walls are the plane x = 1 and the square x = 2, y in [1, 2] plus the
    // square y = 1, x in [2, 3].
    const testing::GridSize size{3, 2, 1};
    // Each polyhedron is tagged below by the cube that holds its barycenter.
    auto solid = testing::kuhn_grid(size);
    std::vector<index_t> regions(solid->nb_polyhedra());
    for (index_t p = 0; p < regions.size(); ++p) {
        // The barycenter lies inside its cube, so flooring x and y gives the cube's column and
        // row; for example x = 1.25 gives column 1.
        const auto center = solid->polyhedron_barycenter(p);
        const auto x = static_cast<index_t>(std::floor(center.value(0)));
        const auto y = static_cast<index_t>(std::floor(center.value(1)));
        // Column 0 is region 0 and cube (2, 1) is region 2. Cubes (1, 0), (1, 1) and (2, 0) are
        // region 1.
        regions[p] = x == 0 ? 0 : (x == 2 && y == 1 ? 2 : 1);
    }
    set_values(*solid, regions);
    auto facets = surface_facets_from_attribute(*solid, "region");
    std::vector<index_t> expected;
    // The whole plane x = 1 separates region 0 from region 1: a 1 by 2 wall, two unit squares.
    for (const auto facet : testing::facets_in_plane(*solid, 0, 1.)) {
        expected.push_back(facet);
    }
    // Each tuple is an axis, the plane's value on it, the other axis and its lower bound. They
    // select facets on x = 2 with y >= 1 and facets on y = 1 with x >= 2: the two walls of cube
    // (2, 1) that face region 1.
    for (const auto& [axis, value, other_axis, low] :
         {std::tuple{0, 2., 1, 1.}, std::tuple{1, 1., 0, 2.}}) {
        for (const auto facet : testing::facets_in_plane(*solid, axis, value)) {
            bool inside = true;
            for (const auto v : solid->facets().facet_vertices(facet)) {
                // A facet is kept only when all its vertices reach the bound; a facet of the plane
                // outside the wanted square has a vertex below it.
                inside = inside && solid->point(v).value(other_axis) >= low;
            }
            if (inside) {
                expected.push_back(facet);
            }
        }
    }
    // Two squares on x = 1 plus one square on each side of cube (2, 1) make 4 squares, that is 8
    // triangles.
    ASSERT_EQ(facets.size(), 2u * (2 + 1 + 1)) << "two triangles per square";
    // Both lists are sorted because the function lists facets by polyhedron order, not by plane.
    std::sort(facets.begin(), facets.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(facets, expected);
    // Each facet is listed once even though both sides see it.
    EXPECT_EQ(std::adjacent_find(facets.begin(), facets.end()), facets.end());
}

TEST(SurfaceFacetsFromAttribute, MissingOrNonNumericAttribute) {
    auto solid = two_tetrahedra();
    // A string attribute exists but has no numeric form, which triggers the second error.
    solid->polyhedron_attribute_manager()
        .find_or_create_attribute<VariableAttribute, std::string>("name", "");
    // No "region" attribute exists on this solid, so the not-found message is expected.
    testing::expect_invalid_input<QuarnConversionModelException>(
        [&solid] { surface_facets_from_attribute(*solid, "region"); },
        "[surface_facets_from_attribute] Attribute not found");
    // This message comes from find_region_attribute: the operation in brackets, then "Attribute"
    // and the attribute's name.
    testing::expect_invalid_input<QuarnConversionModelException>(
        [&solid] { surface_facets_from_attribute(*solid, "name"); },
        "[surface_facets_from_attribute] Attribute name");
}
} // namespace
} // namespace quarn
