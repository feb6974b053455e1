/*
 * Typed tests run the conversion in 2 and 3 dimensions. They check that indices, vertex order,
 * attributes, adjacency and edges are kept, that bad polygons give an empty result, that an
 * isolated edge throws, and that triangulated input is cloned. Each test gets a fresh mesh and
 * builder from the fixture. Shared helpers lift plane points onto a tilted plane in 3D and build a
 * square, triangle and pentagon layout.
 */
#include <quarn/mesh/triangulated_surface_conversion.h>

#include <string>
#include <type_traits>

#include <gtest/gtest.h>

#include <quarn/basic/openquarn_exception.h>
#include <quarn/mesh/attribute_variable.h>
#include <quarn/mesh/surface_edges.h>
#include <quarn/mesh/surface_mesh.h>
#include <quarn/mesh/surface_mesh_builder.h>
#include <quarn/mesh/triangulated_surface.h>
#include <quarn/mesh/triangulated_surface_builder.h>

namespace quarn {
namespace {
using Polygons = std::vector<PolygonVertices>;
using Pair = std::array<index_t, 2>;

// Dimension is a std::integral_constant, so each suite instance reads its dimension at compile
// time.
template <typename Dimension>
class TriangulatedSurfaceConversionTest : public ::testing::Test {
protected:
    static constexpr index_t dimension = Dimension::value;

    // Each test starts with an empty mesh and a builder bound to it.
    TriangulatedSurfaceConversionTest()
        : mesh(SurfaceMesh<dimension>::create()),
          builder(SurfaceMeshBuilder<dimension>::create(*mesh)) {}

    // Returns (x, y) in the plane, and in space the point above it on the
    // tilted plane z = x / 2 + y / 4, so that cutting works off the axes.
    static Point<dimension> point(double x, double y) {
        // Zero-initialised, so any coordinate left unset stays 0.
        std::array<double, dimension> coordinates{};
        coordinates[0] = x;
        coordinates[1] = y;
        if constexpr (dimension == 3) {
            // Vertex 7 at (2.5, .5) goes to z = 1.25 + .125 = 1.375, so no polygon lies in an axis
            // plane.
            coordinates[2] = x / 2 + y / 4;
        }
        return Point<dimension>{coordinates};
    }

    // New points take indices after those already present, so polygons given here must count on
    // that numbering.
    void add(const std::vector<std::array<double, 2>>& points,
             const Polygons& polygons) {
        for (const auto& xy : points) {
            builder->create_point(point(xy[0], xy[1]));
        }
        for (const auto& polygon : polygons) {
            builder->create_polygon(polygon);
        }
        // Run after all polygons exist, so every shared edge gets linked on both sides.
        builder->compute_polygon_adjacencies();
    }

    // Square 0, triangle 1 and pentagon 2, reflex at vertex 7; all turn
    // counter-clockwise.
    //   3 ----- 2 ------------ 6
    //   |       | \        7 /
    //   |   0   | 1 \  2  /  |
    //   0 ----- 1 ---- 4 ---- 5
    // The polygons come after `before`.
    void add_quad_triangle_pentagon(Polygons before = {}) {
        // Polygons in `before` come first, so with one extra the square is polygon 1 until that
        // extra is deleted.
        before.insert(before.end(), {{0, 1, 2, 3}, {1, 4, 2}, {4, 5, 6, 7, 2}});
        add({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {2, 0}, {3, 0}, {3, 1}, {2.5, .5}},
            before);
    }

    std::unique_ptr<SurfaceMesh<dimension>> mesh;
    std::unique_ptr<SurfaceMeshBuilder<dimension>> builder;
};

using Dimensions = ::testing::Types<std::integral_constant<index_t, 2>,
                                    std::integral_constant<index_t, 3>>;
TYPED_TEST_SUITE(TriangulatedSurfaceConversionTest, Dimensions);

TYPED_TEST(TriangulatedSurfaceConversionTest, CutsKeepingIndicesAndValues) {
    constexpr auto dimension = TestFixture::dimension;
    auto& mesh = *this->mesh;
    // A first triangle, deleted once the others exist, makes edges 0 and 1
    // join 3-2 and 2-7: the list is not in the order a fresh walk of the
    // polygons gives, and edge 1 runs against the pentagon.
    mesh.enable_edges();
    // Triangle 3-2-7 creates edges 3-2, 2-7 and 7-3 before any edge of the square.
    this->add_quad_triangle_pentagon({{3, 2, 7}});
    // One flag per polygon: the leading triangle plus the square, triangle and pentagon.
    std::vector<bool> to_delete(4, false);
    to_delete[0] = true;
    // Deleting the triangle drops edge 7-3, which no other polygon uses, and moves the remaining
    // polygons down to indices 0 to 2.
    this->builder->delete_polygons(to_delete);
    // Adjacency is recomputed for the renumbered polygons.
    this->builder->compute_polygon_adjacencies();
    ASSERT_EQ(mesh.edges().edge_vertices(0), (Pair{3, 2}));
    ASSERT_EQ(mesh.edges().edge_vertices(1), (Pair{2, 7}));
    const auto nb_edges = mesh.edges().nb_edges();
    // Square 4 edges, triangle 2 new ones (1-2 is shared), pentagon 4 new ones (4-2 is shared):
    // 10.
    ASSERT_EQ(nb_edges, 10u);

    auto& vertices = mesh.vertex_attribute_manager();
    // The default 0 is overwritten with 10 * vertex, so each vertex carries a distinct value.
    auto tag =
        vertices.template find_or_create_attribute<VariableAttribute, index_t>(
            "tag", 0);
    for (index_t vertex = 0; vertex < mesh.nb_vertices(); ++vertex) {
        tag->set_value(vertex, 10 * vertex);
    }
    // Only the pentagon, now polygon 2, is marked; its pieces must all inherit "right".
    mesh.polygon_attribute_manager()
        .template find_or_create_attribute<VariableAttribute, std::string>(
            "region", "")
        ->set_value(2, "right");
    auto length =
        mesh.edges()
            .edge_attribute_manager()
            .template find_or_create_attribute<VariableAttribute, double>(
                "length", -1.);
    // Edge i gets i + .5, which differs from the default -1 and from every other edge.
    for (index_t edge = 0; edge < nb_edges; ++edge) {
        length->set_value(edge, edge + .5);
    }

    const auto copy = convert_surface_mesh_into_triangulated_surface(mesh);
    ASSERT_TRUE(copy.has_value());
    const auto& triangles = **copy;

    // Same vertices with their values.
    ASSERT_EQ(triangles.nb_vertices(), mesh.nb_vertices());
    const auto copied_tag =
        triangles.vertex_attribute_manager().template find_attribute<index_t>(
            "tag");
    for (index_t vertex = 0; vertex < mesh.nb_vertices(); ++vertex) {
        EXPECT_EQ(triangles.point(vertex), mesh.point(vertex));
        EXPECT_EQ(copied_tag->value(vertex), 10 * vertex);
    }
    // The square is fanned, the pentagon clipped from ear 2-4-5; first
    // triangles keep the polygon indices, the others follow in order.
    const Polygons expected{{0, 1, 2}, {1, 4, 2}, {2, 4, 5},
                            {0, 2, 3}, {7, 2, 5}, {5, 6, 7}};
    ASSERT_EQ(triangles.nb_polygons(), expected.size());
    const auto region = triangles.polygon_attribute_manager()
                            .template find_attribute<std::string>("region");
    // Triangles 2, 4 and 5 all come from the pentagon.
    const std::vector<std::string> regions{"", "",      "right",
                                           "", "right", "right"};
    for (index_t triangle = 0; triangle < expected.size(); ++triangle) {
        EXPECT_EQ(triangles.polygon_vertices(triangle), expected[triangle]);
        EXPECT_EQ(region->value(triangle), regions[triangle]);
    }
    // The adjacency carried over is the one the vertices give.
    const auto recomputed = triangles.clone();
    TriangulatedSurfaceBuilder<dimension>::create(*recomputed)
        ->compute_polygon_adjacencies();
    for (index_t triangle = 0; triangle < expected.size(); ++triangle) {
        for (local_index_t e = 0; e < 3; ++e) {
            EXPECT_EQ(triangles.polygon_adjacent_edge({triangle, e}),
                      recomputed->polygon_adjacent_edge({triangle, e}));
        }
    }
    // Edge 2 of triangle 0 runs from 2 to 0, the fan diagonal shared with triangle 3.
    EXPECT_EQ(triangles.polygon_adjacent({0, 2}), index_t{3});
    // Every edge keeps its index, vertex order and value; the diagonals
    // come after, in the order of their triangles.
    ASSERT_TRUE(triangles.are_edges_enabled());
    const auto& edges = triangles.edges();
    // Three new diagonals: 0-2 from the square and 2-5 and 5-7 from the pentagon.
    ASSERT_EQ(edges.nb_edges(), nb_edges + 3);
    const auto copied_length =
        edges.edge_attribute_manager().template find_attribute<double>(
            "length");
    for (index_t edge = 0; edge < nb_edges; ++edge) {
        EXPECT_EQ(edges.edge_vertices(edge), mesh.edges().edge_vertices(edge));
        EXPECT_EQ(copied_length->value(edge), edge + .5);
    }
    // Diagonals follow the order of their first triangle: 2-0 from triangle 0, 5-2 from triangle 2
    // and 5-7 from triangle 4.
    EXPECT_EQ(edges.edge_vertices(nb_edges), (Pair{2, 0}));
    EXPECT_EQ(edges.edge_vertices(nb_edges + 1), (Pair{5, 2}));
    EXPECT_EQ(edges.edge_vertices(nb_edges + 2), (Pair{5, 7}));
    // A diagonal has no source edge, so it keeps the default -1.
    EXPECT_EQ(copied_length->value(nb_edges), -1.);
}

// Each case is a single polygon that the conversion must refuse: a repeated vertex in a quad, in a
// triangle, a collinear quad with no area, and a self-crossing bow tie.
TYPED_TEST(TriangulatedSurfaceConversionTest, EmptyWhenAPolygonCannotBeCut) {
    constexpr auto dimension = TestFixture::dimension;
    const struct {
        const char* name;
        std::vector<std::array<double, 2>> points;
        PolygonVertices polygon;
    } cases[] = {
        {"repeated vertex", {{0, 0}, {1, 0}, {1, 1}}, {0, 1, 1, 2}},
        {"triangle with a repeated vertex", {{0, 0}, {1, 0}}, {0, 1, 1}},
        {"no area", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, {0, 1, 2, 3}},
        {"bow tie", {{0, 0}, {2, 0}, {0, 2}, {3, 3}}, {0, 1, 2, 3}},
    };
    for (const auto& test : cases) {
        // Failures report which case broke.
        SCOPED_TRACE(test.name);
        auto mesh = SurfaceMesh<dimension>::create();
        auto builder = SurfaceMeshBuilder<dimension>::create(*mesh);
        for (const auto& xy : test.points) {
            builder->create_point(TestFixture::point(xy[0], xy[1]));
        }
        builder->create_polygon(test.polygon);
        EXPECT_FALSE(
            convert_surface_mesh_into_triangulated_surface(*mesh).has_value());
    }
    // An empty mesh gives an empty copy.
    const auto empty = convert_surface_mesh_into_triangulated_surface(
        *SurfaceMesh<dimension>::create());
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ((*empty)->nb_polygons(), 0u);
}

// Converting a mesh whose edge list holds an unused edge must throw INVALID_INPUT with the edge's
// index and vertices.
TYPED_TEST(TriangulatedSurfaceConversionTest, IsolatedEdgeThrows) {
    auto& mesh = *this->mesh;
    this->add_quad_triangle_pentagon();
    // Enabled after the polygons, so edges are numbered from them; the test relies on 2-3 being
    // edge 2.
    mesh.enable_edges();
    // Moving vertex 3 of the square to a new vertex leaves edges 2-3 and
    // 3-0 unused.
    const auto moved = this->builder->create_point(TestFixture::point(-1, 1));
    // Local vertex 3 of the square becomes the new vertex 8, so the square is 0-1-2-8 and edges
    // 2-3 and 3-0 lose their only polygon.
    this->builder->set_polygon_vertex({0, 3}, moved);
    try {
        convert_surface_mesh_into_triangulated_surface(mesh);
        ADD_FAILURE() << "no exception";
    } catch (const OpenQuarnMeshException& e) {
        EXPECT_EQ(e.kind(), ExceptionKind::INVALID_INPUT);
        // rfind at position 0 returning 0 means the message starts with this text; edge 2 is named
        // because edges are scanned in index order.
        EXPECT_EQ(std::string{e.what()}.rfind(
                      "[convert_surface_mesh_into_triangulated_surface] Edge 2 "
                      "of the edge list (vertices 2 3) joins no polygon",
                      0),
                  0u)
            << e.what();
    }
}

// A TriangulatedSurface is copied through the clone path even with inputs the general path would
// refuse.
TYPED_TEST(TriangulatedSurfaceConversionTest, TriangulatedInputIsCloned) {
    constexpr auto dimension = TestFixture::dimension;
    auto source = TriangulatedSurface<dimension>::create();
    auto builder = TriangulatedSurfaceBuilder<dimension>::create(*source);
    builder->create_vertices(4);
    // A degenerate triangle and an isolated edge are fine in a clone.
    builder->create_triangle({0, 1, 1});
    // With edges enabled after both triangles, the list includes 2-3 and 3-0.
    builder->create_triangle({0, 2, 3});
    source->enable_edges();
    // Triangle 1 becomes 0-2-1, leaving edges 2-3 and 3-0 without a polygon.
    builder->set_polygon_vertex({1, 2}, 1);
    const auto copy = convert_surface_mesh_into_triangulated_surface(*source);
    ASSERT_TRUE(copy.has_value());
    // The clone gets a fresh uuid.
    EXPECT_NE((*copy)->id(), source->id());
    EXPECT_EQ((*copy)->polygon_vertices(1), (PolygonVertices{0, 2, 1}));
    // The clone keeps the two isolated edges, so the edge count is unchanged.
    EXPECT_EQ((*copy)->edges().nb_edges(), source->edges().nb_edges());
}
} // namespace
} // namespace quarn
