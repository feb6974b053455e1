#include <quarn/conversion/from_elements/detail/surface_mesh_from_facets.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <quarn/basic/log_capture.h>
#include <quarn/basic/logger.h>
#include <quarn/mesh/mesh_factory.h>
#include <quarn/mesh/surface_mesh.h>
#include <quarn/mesh/tetrahedral_solid.h>
#include <quarn/mesh/tetrahedral_solid_builder.h>
#include <quarn/mesh/triangulated_surface.h>

namespace quarn {
namespace detail {
namespace {
// Six triangles making a band closed with a half twist (quads 0 1 4 3,
// 1 2 5 4 and 2 3 0 5, each cut in two), each a facet of a tetrahedron of
// its own: a surface made of them cannot be oriented.
TEST(SurfaceMeshFromFacets, UnorientableFacetsAreKeptWithAWarning) {
    const std::vector<std::array<index_t, 3>> band{
        {0, 1, 4}, {0, 4, 3}, {1, 2, 5}, {1, 5, 4}, {2, 3, 0}, {2, 0, 5}};
    auto solid = TetrahedralSolid<3>::create();
    auto builder = TetrahedralSolidBuilder<3>::create(*solid);
    for (index_t k = 0; k < 6; ++k) {
        const double angle = k * 1.0471975511965976;
        builder->create_point(
            Point<3>({std::cos(angle), std::sin(angle), k % 2 ? 0.2 : -0.2}));
    }
    for (index_t k = 0; k < band.size(); ++k) {
        const auto apex = builder->create_point(Point<3>({0., 0., 3. + k}));
        builder->create_tetrahedron({band[k][0], band[k][1], band[k][2], apex});
    }
    solid->enable_facets();
    std::vector<index_t> facets;
    for (const auto& triangle : band) {
        facets.push_back(solid->facets().facet_from_vertices(triangle).value());
    }

    const auto is_first_cut = [](index_t v0, index_t v1) {
        return std::min(v0, v1) == 0 && std::max(v0, v1) == 4;
    };
    LogCapture capture;
    // Adjacency across solid edge 0-4, the cut of the first quad, is
    // unset; the other inner edges keep theirs.
    const auto result = surface_mesh_from_facets(
        *solid, facets,
        MeshFactory::default_impl(TriangulatedSurface<3>::type_name_static()),
        is_first_cut);

    EXPECT_EQ(capture.messages(Logger::Level::warn),
              (std::vector<std::string>{
                  "[repair_polygon_orientations] The connected part of "
                  "polygon 0 (6 polygons) is not orientable and is left as "
                  "it was; unorientable parts: 1"}));
    const auto& mesh = *result.mesh;
    ASSERT_EQ(mesh.nb_polygons(), band.size());
    index_t nb_cut = 0;
    index_t nb_inner = 0;
    for (index_t polygon = 0; polygon < band.size(); ++polygon) {
        // Polygons in list order, over copies of the facets' vertices.
        std::array<index_t, 3> vertices;
        for (local_index_t local = 0; local < 3; ++local) {
            vertices[local] =
                result.solid_vertices.at(mesh.polygon_vertex({polygon, local}));
        }
        std::sort(vertices.begin(), vertices.end());
        auto expected = band[polygon];
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(vertices, expected);
        for (local_index_t edge = 0; edge < 3; ++edge) {
            const auto ends = mesh.polygon_edge_vertices({polygon, edge});
            const bool on_cut = is_first_cut(result.solid_vertices[ends[0]],
                                             result.solid_vertices[ends[1]]);
            if (on_cut) {
                ++nb_cut;
                EXPECT_TRUE(mesh.is_edge_on_border({polygon, edge}));
            } else if (!mesh.is_edge_on_border({polygon, edge})) {
                ++nb_inner;
            }
        }
    }
    // The band has six inner edges (the cuts of the three quads and the
    // three edges between quads): five keep their adjacency on both sides.
    EXPECT_EQ(nb_cut, 2u);
    EXPECT_EQ(nb_inner, 2u * 5);
}
} // namespace
} // namespace detail
} // namespace quarn
