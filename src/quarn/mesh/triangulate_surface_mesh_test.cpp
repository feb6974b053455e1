/*
 * Typed tests of triangulate_surface_mesh in dimensions 2 and 3, on a fixture mesh of an L-shaped
 * hexagon, a quad and a triangle; in 3D the mesh is lifted onto a tilted plane. The tests check
 * triangle counts, kept indices and attributes, preserved area and orientation, edge numbering,
 * and that a triangulated mesh is left alone. They also cover exceptions that leave the mesh
 * unchanged, non-flat triangles at collinear corners, and a closed cube surface. Adjacency after
 * cutting is compared with a recomputed clone, and each shared edge must run in opposite
 * directions on its two sides.
 */
#include <quarn/mesh/triangulate_surface_mesh.h>

#include <functional>
#include <string>
#include <type_traits>

#include <gtest/gtest.h>

#include <quarn/basic/openquarn_exception.h>
#include <quarn/mesh/attribute_variable.h>
#include <quarn/mesh/surface_edges.h>
#include <quarn/mesh/surface_mesh.h>
#include <quarn/mesh/surface_mesh_builder.h>

namespace quarn {
namespace {
using Pair = std::array<index_t, 2>;

// Checks that every polygon edge has the adjacency the vertices give and
// that adjacent edges run in opposite directions.
template <index_t dimension>
void expect_oriented_adjacency(const SurfaceMesh<dimension>& mesh) {
    // Recomputing on a clone keeps the records that triangulation wrote into `mesh` for
    // comparison.
    const auto recomputed = mesh.clone();
    SurfaceMeshBuilder<dimension>::create(*recomputed)
        ->compute_polygon_adjacencies();
    for (index_t polygon = 0; polygon < mesh.nb_polygons(); ++polygon) {
        for (local_index_t e = 0; e < mesh.nb_polygon_edges(polygon); ++e) {
            SCOPED_TRACE(testing::Message()
                         << "polygon " << polygon << " edge " << int{e});
            const auto across = mesh.polygon_adjacent_edge({polygon, e});
            EXPECT_EQ(across, recomputed->polygon_adjacent_edge({polygon, e}));
            if (across) {
                const auto ends = mesh.polygon_edge_vertices({polygon, e});
                // Across an edge a→b the neighbour's edge must be b→a, which holds only when both
                // triangles share one orientation.
                EXPECT_EQ(mesh.polygon_edge_vertices(*across),
                          (Pair{ends[1], ends[0]}));
            }
        }
    }
}

template <typename Dimension>
class TriangulateSurfaceMeshTest : public ::testing::Test {
protected:
    // Unwraps the std::integral_constant type parameter into a value.
    static constexpr index_t dimension = Dimension::value;

    // An L-shaped hexagon 0 (reflex at vertex 3), quad 1 on its right and
    // triangle 2 on its top, all counter-clockwise; in space on the tilted
    // plane z = x / 2 + y / 4.
    //   8
    //   5 -- 4
    //   |    |
    //   |    3 -- 2 -- 7
    //   |  0      | 1  |
    //   0 ------- 1 -- 6
    TriangulateSurfaceMeshTest() { build(); }

    // Makes the mesh again.
    void build() {
        mesh = SurfaceMesh<dimension>::create();
        builder = SurfaceMeshBuilder<dimension>::create(*mesh);
        const std::vector<std::array<double, 2>> points{
            {0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2},
            {0, 2}, {3, 0}, {3, 1}, {.5, 3}};
        for (const auto& xy : points) {
            std::array<double, dimension> coordinates{};
            coordinates[0] = xy[0];
            coordinates[1] = xy[1];
            if constexpr (dimension == 3) {
                // All points lie on one plane, so polygons stay planar; for example, (2, 1) gets z
                // = 1 + 0.25 = 1.25.
                coordinates[2] = xy[0] / 2 + xy[1] / 4;
            }
            builder->create_point(Point<dimension>{coordinates});
        }
        builder->create_polygon({0, 1, 2, 3, 4, 5});
        builder->create_polygon({1, 6, 7, 2});
        builder->create_polygon({5, 4, 8});
        // Adjacency must exist beforehand for the triangulation to carry it over.
        builder->compute_polygon_adjacencies();
    }

    std::unique_ptr<SurfaceMesh<dimension>> mesh;
    std::unique_ptr<SurfaceMeshBuilder<dimension>> builder;
};

using Dimensions = ::testing::Types<std::integral_constant<index_t, 2>,
                                    std::integral_constant<index_t, 3>>;
TYPED_TEST_SUITE(TriangulateSurfaceMeshTest, Dimensions);

TYPED_TEST(TriangulateSurfaceMeshTest, CutsInPlaceKeepingIndices) {
    auto& mesh = *this->mesh;
    mesh.enable_edges();
    // The edge count and vertex pairs are saved before the cut to check later that the numbering
    // is kept.
    const auto nb_edges = mesh.edges().nb_edges();
    std::vector<Pair> edges;
    for (index_t edge = 0; edge < nb_edges; ++edge) {
        edges.push_back(mesh.edges().edge_vertices(edge));
    }
    auto source =
        mesh.polygon_attribute_manager()
            .template find_or_create_attribute<VariableAttribute, index_t>(
                "source", NO_ID);
    std::vector<double> areas;
    for (index_t polygon = 0; polygon < 3; ++polygon) {
        // Each polygon's `source` holds its own index, so every triangle can be traced to its
        // polygon.
        source->set_value(polygon, polygon);
        areas.push_back(mesh.polygon_area(polygon));
    }

    triangulate_surface_mesh(mesh);

    // 4 + 2 + 1 triangles; each polygon's first triangle kept its index.
    ASSERT_EQ(mesh.nb_polygons(), 7u);
    EXPECT_EQ(mesh.nb_vertices(), 9u);
    // Indices 0-2 are the first triangles of polygons 0-2, 3-5 are the hexagon's other three, and
    // 6 is the quad's other one.
    const std::vector<index_t> sources{0, 1, 2, 0, 0, 0, 1};
    std::vector<double> cut_areas(3, 0.);
    for (index_t triangle = 0; triangle < 7; ++triangle) {
        EXPECT_EQ(mesh.nb_polygon_vertices(triangle), 3u);
        EXPECT_EQ(source->value(triangle), sources[triangle]);
        cut_areas[sources[triangle]] += mesh.polygon_area(triangle);
    }
    // The lone triangle keeps its index and its vertex order.
    EXPECT_EQ(mesh.polygon_vertices(2), (PolygonVertices{5, 4, 8}));
    // The triangles cover each polygon without overlap (same area) and
    // keep its orientation (opposite directions across every edge).
    for (index_t polygon = 0; polygon < 3; ++polygon) {
        EXPECT_NEAR(cut_areas[polygon], areas[polygon], 1e-12);
    }
    expect_oriented_adjacency(mesh);
    // Edges keep their numbering; the four diagonals come after.
    ASSERT_EQ(mesh.edges().nb_edges(), nb_edges + 4);
    for (index_t edge = 0; edge < nb_edges; ++edge) {
        EXPECT_EQ(mesh.edges().edge_vertices(edge), edges[edge]);
    }

    // A triangulated mesh is left as it is.
    triangulate_surface_mesh(mesh);
    // This second call takes the early return, since every polygon is already a triangle.
    EXPECT_EQ(mesh.nb_polygons(), 7u);
}

TYPED_TEST(TriangulateSurfaceMeshTest, ThrowsBeforeChangingAnything) {
    const struct {
        const char* prefix;
        std::function<void(SurfaceMeshBuilder<TestFixture::dimension>&)> spoil;
    } cases[] = {
        {"[triangulate_surface_mesh] Polygon 3 of 4 vertices cannot be cut",
         [](auto& builder) {
             // The new polygon, index 3, repeats vertex 7, so it cannot be cut.
             builder.create_polygon({6, 7, 7, 2});
         }},
        // Quad 1 leaves vertex 2: the records across edge 1-2 are stale.
        {"[triangulate_surface_mesh] Edge",
         [](auto& builder) {
             // Quad 1's edge 2→1 becomes 8→1, while hexagon 0 still records its edge 1-2 against
             // it.
             builder.set_polygon_vertex({1, 3}, 8);
         }},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.prefix);
        // build() replaces the mesh and the builder, so each case starts from the same mesh.
        this->build();
        test.spoil(*this->builder);
        // The reference is bound after build(), because build() resets the pointer and frees the
        // earlier mesh.
        const auto& mesh = *this->mesh;
        const auto nb_polygons = mesh.nb_polygons();
        try {
            triangulate_surface_mesh(*this->mesh);
            ADD_FAILURE() << "no exception";
        } catch (const OpenQuarnMeshException& e) {
            EXPECT_EQ(e.kind(), ExceptionKind::INVALID_INPUT);
            EXPECT_EQ(std::string{e.what()}.rfind(test.prefix, 0), 0u)
                << e.what();
        }
        // The polygon count is taken after the spoiling edit, so any change here comes from the
        // triangulation. The hexagon must still have its 6 vertices.
        EXPECT_EQ(mesh.nb_polygons(), nb_polygons);
        EXPECT_EQ(mesh.nb_polygon_vertices(0), 6u);
    }
}

// A square with a vertex in the middle of its bottom side, as where a
// finer neighbour meets it: no triangle may be flat.
TYPED_TEST(TriangulateSurfaceMeshTest, CollinearCornersGiveNoFlatTriangle) {
    constexpr auto dimension = TestFixture::dimension;
    auto mesh = SurfaceMesh<dimension>::create();
    auto builder = SurfaceMeshBuilder<dimension>::create(*mesh);
    for (const auto& xy : std::vector<std::array<double, 2>>{
             {0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}}) {
        std::array<double, dimension> coordinates{};
        coordinates[0] = xy[0];
        coordinates[1] = xy[1];
        builder->create_point(Point<dimension>{coordinates});
    }
    // Vertex 1 lies on segment 0-2, so the pentagon is not strictly convex and is cut by ear
    // clipping. A fan from vertex 0 would start with the flat triangle 0-1-2.
    builder->create_polygon({0, 1, 2, 3, 4});
    triangulate_surface_mesh(*mesh, *builder);
    ASSERT_EQ(mesh->nb_polygons(), 3u);
    double area = 0;
    for (index_t triangle = 0; triangle < 3; ++triangle) {
        EXPECT_FALSE(mesh->is_polygon_degenerated(triangle)) << triangle;
        area += mesh->polygon_area(triangle);
    }
    // The square is 2 by 2, so its three triangles must cover an area of 4.
    EXPECT_NEAR(area, 4., 1e-12);
}

// The polygonal surface of a unit cube, outward: twelve triangles, closed.
TEST(TriangulateSurfaceMesh, PolygonalCube) {
    auto mesh = SurfaceMesh<3>::create();
    auto builder = SurfaceMeshBuilder<3>::create(*mesh);
    for (const auto z : {0., 1.}) {
        builder->create_point(Point<3>({0, 0, z}));
        builder->create_point(Point<3>({1, 0, z}));
        builder->create_point(Point<3>({1, 1, z}));
        builder->create_point(Point<3>({0, 1, z}));
    }
    for (const auto& quad : std::vector<PolygonVertices>{{0, 3, 2, 1},
                                                         {4, 5, 6, 7},
                                                         {0, 1, 5, 4},
                                                         {1, 2, 6, 5},
                                                         {2, 3, 7, 6},
                                                         {3, 0, 4, 7}}) {
        builder->create_polygon(quad);
    }
    // The surface is closed, so every quad edge gets a neighbour.
    builder->compute_polygon_adjacencies();
    triangulate_surface_mesh(*mesh, *builder);
    ASSERT_EQ(mesh->nb_polygons(), 12u);
    for (index_t triangle = 0; triangle < 12; ++triangle) {
        // An empty border list means every edge of every triangle kept or gained a neighbour.
        EXPECT_TRUE(mesh->polygon_edges_on_border(triangle).empty());
        // Each unit square is halved, so every triangle has area 0.5.
        EXPECT_NEAR(mesh->polygon_area(triangle), .5, 1e-12);
    }
    expect_oriented_adjacency(*mesh);
    // The bottom's normal still points down.
    EXPECT_NEAR(mesh->polygon_normal(0)->value(2), -1., 1e-12);
}
} // namespace
} // namespace quarn
