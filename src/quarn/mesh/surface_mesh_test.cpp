/*
 * Tests SurfaceMesh and its builder through typed tests, each run once in the plane and once in
 * space. The fixture gives every test a fresh default mesh and its factory builder, plus small
 * fixed layouts whose adjacency has been computed. Tests cover factory keys, topology queries,
 * one-sided adjacency edits, deletions and renumberings, bulk creation, error messages that leave
 * the mesh unchanged, cloning, concurrent unsets and normals. Many tests take expected adjacencies
 * from the vertex orders written in their layouts.
 */
#include <quarn/mesh/surface_mesh.h>

#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <type_traits>

#include <gtest/gtest.h>

#include <quarn/basic/testing/expect_exception.h>

#include <quarn/basic/openquarn_exception.h>

#include <quarn/mesh/attribute_variable.h>
#include <quarn/mesh/mesh_factory.h>
#include <quarn/mesh/polygonal_surface.h>
#include <quarn/mesh/surface_edges.h>
#include <quarn/mesh/surface_mesh_builder.h>
#include <quarn/mesh/testing/grid_triangles.h>
#include <quarn/mesh/triangulated_surface.h>
#include <quarn/mesh/triangulated_surface_builder.h>

namespace quarn {
namespace {
using Around = std::vector<PolygonVertex>;
using Edges = std::vector<PolygonEdge>;
using Pair = std::array<index_t, 2>;

void expect_invalid_input(const std::function<void()>& action,
                          const std::string& prefix) {
    // Fixes the exception type so each case gives only the action and the expected start of its
    // message.
    testing::expect_invalid_input<OpenQuarnMeshException>(action, prefix);
}

template <typename Dimension>
class SurfaceMeshTest : public ::testing::Test {
protected:
    static constexpr index_t dimension = Dimension::value;

    // Each test gets a new default mesh and a builder made for it by the factory.
    SurfaceMeshTest()
        : mesh(SurfaceMesh<dimension>::create()),
          builder(SurfaceMeshBuilder<dimension>::create(*mesh)) {}

    // Returns (x, y) in the plane, (x, y, 0) in space.
    static Point<dimension> point(double x, double y) {
        // Value-initialised, so the third coordinate stays 0 in space.
        std::array<double, dimension> coordinates{};
        coordinates[0] = x;
        coordinates[1] = y;
        return Point<dimension>{coordinates};
    }

    // Adds the points, then the polygons, then computes the adjacency.
    void add(const std::vector<std::array<double, 2>>& points,
             const std::vector<std::vector<index_t>>& polygons) {
        for (const auto& xy : points) {
            builder->create_point(point(xy[0], xy[1]));
        }
        for (const auto& polygon : polygons) {
            builder->create_polygon(polygon);
        }
        // Adjacency is computed once after all polygons, so tests start from current adjacency.
        builder->compute_polygon_adjacencies();
    }

    // A unit square (0, 1, 2, 3) and, to its right, triangle 1 (1, 4, 2)
    // and triangle 2 (2, 5, 4). Triangles 1 and 2 run the same way along
    // their shared edge 4-2: adjacency must ignore orientation.
    //   3 --- 2 --- 5
    //   |  0  | 1 \2|
    //   0 --- 1 --- 4
    void add_square_and_triangles() {
        add({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {2, 0}, {2, 1}},
            {{0, 1, 2, 3}, {1, 4, 2}, {2, 5, 4}});
    }

    // Four triangles around vertex 0 at the centre of a diamond: 0 is
    // interior, vertices 1 to 4 are on the border.
    void add_fan() {
        add({{0, 0}, {1, 0}, {0, 1}, {-1, 0}, {0, -1}},
            {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 1}});
    }

    std::unique_ptr<SurfaceMesh<dimension>> mesh;
    std::unique_ptr<SurfaceMeshBuilder<dimension>> builder;
};

using Dimensions = ::testing::Types<std::integral_constant<index_t, 2>,
                                    std::integral_constant<index_t, 3>>;
TYPED_TEST_SUITE(SurfaceMeshTest, Dimensions);

TYPED_TEST(SurfaceMeshTest, TypesKeysAndFactories) {
    constexpr auto dimension = TestFixture::dimension;
    const auto digit = std::to_string(dimension) + "D";
    // The default surface mesh takes polygons of any size.
    EXPECT_EQ(this->mesh->type_name(), MeshType{"PolygonalSurface" + digit});
    EXPECT_EQ(this->mesh->impl_name(),
              MeshImpl{"OpenQuarnPolygonalSurface" + digit});
    EXPECT_EQ(MeshFactory::default_impl(
                  TriangulatedSurface<dimension>::type_name_static()),
              MeshImpl{"OpenQuarnTriangulatedSurface" + digit});
    // A key read from a mesh creates the same kind of mesh again.
    const auto triangulated = TriangulatedSurface<dimension>::create();
    // An implementation key read from a triangulated mesh makes the factory build a triangulated
    // mesh again.
    const auto again =
        SurfaceMesh<dimension>::create(triangulated->impl_name());
    EXPECT_EQ(again->type_name(), MeshType{"TriangulatedSurface" + digit});
    EXPECT_EQ(PolygonalSurface<dimension>::create()->clone()->impl_name(),
              MeshImpl{"OpenQuarnPolygonalSurface" + digit});
    // A key that names no surface implementation is refused by the factory with its own prefix.
    expect_invalid_input(
        [] { SurfaceMesh<dimension>::create(MeshImpl{"OpenQuarnGraph"}); },
        "[MeshFactory::create_mesh]");
}

TYPED_TEST(SurfaceMeshTest, TopologyQueries) {
    this->add_square_and_triangles();
    const auto& mesh = *this->mesh;
    ASSERT_EQ(mesh.nb_polygons(), 3u);
    EXPECT_EQ(mesh.nb_polygon_vertices(0), 4u);
    EXPECT_EQ(mesh.nb_polygon_edges(1), 3u);
    EXPECT_EQ(mesh.polygon_vertex({0, 3}), 3u);
    EXPECT_EQ(mesh.polygon_vertices(2), (PolygonVertices{2, 5, 4}));
    // Edge e runs from local vertex e to e + 1, the last one wraps.
    EXPECT_EQ(mesh.polygon_edge_vertices({2, 2}), (Pair{4, 2}));
    // Square edge 3 runs from vertex 3 back to vertex 0, so end 0 is 3 and end 1 is 0.
    EXPECT_EQ(mesh.polygon_edge_vertex({0, 3}, 0), 3u);
    EXPECT_EQ(mesh.polygon_edge_vertex({0, 3}, 1), 0u);

    // Square edge 1-2 meets the triangle's 2-1; the triangles share 4-2
    // with the same orientation.
    EXPECT_EQ(mesh.polygon_adjacent({0, 1}), 1u);
    // Square edge 1 runs 1 to 2; triangle 1 (1, 4, 2) has edge 2 running 2 to 1.
    EXPECT_EQ(mesh.polygon_adjacent_edge({0, 1}), PolygonEdge(1, 2));
    EXPECT_EQ(mesh.polygon_adjacent_edge({1, 2}), PolygonEdge(0, 1));
    // Triangle 1's edge 1 and triangle 2's edge 2 both run 4 to 2, and they are still paired.
    EXPECT_EQ(mesh.polygon_adjacent_edge({1, 1}), PolygonEdge(2, 2));
    EXPECT_EQ(mesh.polygon_adjacent_edge({2, 2}), PolygonEdge(1, 1));
    EXPECT_FALSE(mesh.polygon_adjacent({0, 0}).has_value());
    EXPECT_FALSE(mesh.polygon_adjacent_edge({0, 0}).has_value());
    EXPECT_TRUE(mesh.is_edge_on_border({2, 0}));
    EXPECT_FALSE(mesh.is_edge_on_border({2, 2}));
    // Only edge 0 (1 to 4) of triangle 1 is unshared.
    EXPECT_EQ(mesh.polygon_edges_on_border(1), (Edges{{1, 0}}));
    // Square edges 0 (0-1), 2 (2-3) and 3 (3-0) have no neighbour; edge 1 faces triangle 1.
    EXPECT_EQ(mesh.polygon_edges_on_border(0), (Edges{{0, 0}, {0, 2}, {0, 3}}));

    // Vertex 2 is local vertex 2 of the square and of triangle 1, and local vertex 0 of triangle
    // 2.
    EXPECT_EQ(mesh.polygons_around_vertex(2), (Around{{0, 2}, {1, 2}, {2, 0}}));
    EXPECT_EQ(mesh.polygons_around_vertex(5), (Around{{2, 1}}));
    for (const auto& pair : {Pair{2, 4}, Pair{4, 2}}) {
        EXPECT_EQ(mesh.polygons_from_edge_vertices(pair[0], pair[1]),
                  (Edges{{1, 1}, {2, 2}}));
    }
    // Asked as 2 then 1, the lookup still finds the square edge that runs 1 to 2.
    EXPECT_EQ(mesh.polygon_edge_from_vertices(2, 1), PolygonEdge(0, 1));
    EXPECT_TRUE(mesh.polygons_from_edge_vertices(0, 2).empty())
        << "a diagonal is no polygon edge";
    EXPECT_FALSE(mesh.polygon_edge_from_vertices(0, 2).has_value());

    // The square's corners average to (0.5, 0.5), and edge 1-4 has its middle at (1.5, 0).
    EXPECT_EQ(mesh.polygon_barycenter(0), TestFixture::point(0.5, 0.5));
    EXPECT_EQ(mesh.edge_barycenter({1, 0}), TestFixture::point(1.5, 0));
    EXPECT_DOUBLE_EQ(mesh.polygon_area(0), 1.);
    // Triangle 2 spans (1, 1), (2, 1) and (2, 0): half of a unit square.
    EXPECT_DOUBLE_EQ(mesh.polygon_area(2), 0.5);
    EXPECT_FALSE(mesh.is_polygon_degenerated(1));
}

TYPED_TEST(SurfaceMeshTest, OneSidedAdjacencyAfterUnset) {
    this->add_fan();
    const auto& mesh = *this->mesh;
    EXPECT_FALSE(mesh.is_vertex_on_border(0));
    EXPECT_TRUE(mesh.is_vertex_on_border(1));
    // Triangle 3 is (0, 4, 1), whose edge 2 runs 1 to 0; triangle 0 is (0, 1, 2), whose edge 0
    // runs 0 to 1.
    ASSERT_EQ(mesh.polygon_adjacent_edge({3, 2}), PolygonEdge(0, 0));

    // Cut one side of edge 0-1 only: each side reports its own state.
    this->builder->unset_polygon_adjacent({3, 2});
    EXPECT_TRUE(mesh.is_edge_on_border({3, 2}));
    EXPECT_EQ(mesh.polygon_adjacent_edge({0, 0}), PolygonEdge(3, 2));
    // One border polygon edge at vertex 0 is enough to put the vertex on the border, even though
    // the other side still records adjacency.
    EXPECT_TRUE(mesh.is_vertex_on_border(0));
    // Polygons around a vertex ignore adjacency.
    EXPECT_EQ(mesh.polygons_around_vertex(0),
              (Around{{0, 0}, {1, 0}, {2, 0}, {3, 0}}));

    // Cut right through: the fan is open along 0-1 and 0-3.
    this->builder->unset_polygon_adjacent({0, 0});
    // Triangle 1 (0, 2, 3) edge 2 runs 3 to 0, and triangle 2 (0, 3, 4) edge 0 runs 0 to 3: both
    // sides of edge 0-3 are cut.
    this->builder->unset_polygon_adjacent({1, 2});
    this->builder->unset_polygon_adjacent({2, 0});
    EXPECT_EQ(mesh.polygons_around_vertex(0).size(), 4u);
    // Triangle 0 now has edge 0 (0-1) cut and edge 1 (1-2) on the outer rim; edge 2 still faces
    // triangle 1.
    EXPECT_EQ(mesh.polygon_edges_on_border(0), (Edges{{0, 0}, {0, 1}}));

    // Setting one side records the matching edge of the other polygon.
    this->builder->set_polygon_adjacent({0, 0}, 3);
    EXPECT_EQ(mesh.polygon_adjacent_edge({0, 0}), PolygonEdge(3, 2));
    // Triangle 3's side of the edge was not written, so it stays on the border.
    EXPECT_TRUE(mesh.is_edge_on_border({3, 2}));

    this->builder->compute_polygon_adjacencies();
    // Recomputation pairs every inner edge again, whatever the one-sided state before.
    EXPECT_FALSE(mesh.is_vertex_on_border(0));
    EXPECT_EQ(mesh.polygon_adjacent_edge({1, 2}), PolygonEdge(2, 0));
}

TYPED_TEST(SurfaceMeshTest, NonManifoldEdgeIsBorder) {
    // Three triangles on edge 0-1; triangles 0 and 3 also share 1-2.
    this->add({{0, 0}, {1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, 2}},
              {{0, 1, 2}, {1, 0, 3}, {0, 1, 4}, {1, 5, 2}});
    const auto& mesh = *this->mesh;
    for (const auto& edge :
         {PolygonEdge{0, 0}, PolygonEdge{1, 0}, PolygonEdge{2, 0}}) {
        EXPECT_TRUE(mesh.is_edge_on_border(edge)) << edge.polygon_id;
    }
    EXPECT_EQ(mesh.polygons_from_edge_vertices(1, 0),
              (Edges{{0, 0}, {1, 0}, {2, 0}}));
    EXPECT_EQ(mesh.polygon_adjacent_edge({0, 1}), PolygonEdge(3, 2));
    EXPECT_TRUE(mesh.is_vertex_on_border(0));

    // Deleting one of the three leaves a plain edge, paired on recompute.
    this->builder->delete_polygons({false, false, true, false});
    this->builder->compute_polygon_adjacencies();
    EXPECT_EQ(mesh.polygon_adjacent_edge({0, 0}), PolygonEdge(1, 0));
}

TYPED_TEST(SurfaceMeshTest, DeletePolygonsCompactsAttributesAndAdjacency) {
    this->add_fan();
    auto& mesh = *this->mesh;
    auto& builder = *this->builder;
    auto tag = mesh.polygon_attribute_manager()
                   .template find_or_create_attribute<VariableAttribute, int>(
                       "tag", -1);
    for (index_t polygon = 0; polygon < 4; ++polygon) {
        // Tags 10 to 13 follow the polygons through deletion and renumbering.
        tag->set_value(polygon, 10 + static_cast<int>(polygon));
    }
    const auto old2new = builder.delete_polygons({false, true, false, false});
    EXPECT_EQ(old2new, (std::vector<index_t>{0, NO_ID, 1, 2}));
    ASSERT_EQ(mesh.nb_polygons(), 3u);
    // New polygon 1 is old triangle 2 (0, 3, 4).
    EXPECT_EQ(mesh.polygon_vertices(1), (PolygonVertices{0, 3, 4}));
    EXPECT_EQ(mesh.polygon_attribute_manager().nb_elements(), 3u);
    EXPECT_EQ(tag->value(0), 10);
    EXPECT_EQ(tag->value(1), 12);
    EXPECT_EQ(tag->value(2), 13);
    // Adjacency towards the deleted polygon is gone, the rest renumbered.
    EXPECT_TRUE(mesh.is_edge_on_border({0, 2}));
    EXPECT_TRUE(mesh.is_edge_on_border({1, 0}));
    // New polygons 1 and 2 are old triangles 2 and 3, still paired on edge 4-0.
    EXPECT_EQ(mesh.polygon_adjacent_edge({1, 2}), PolygonEdge(2, 0));
    EXPECT_EQ(mesh.polygon_adjacent_edge({2, 2}), PolygonEdge(0, 0));
    EXPECT_EQ(mesh.polygons_around_vertex(3), (Around{{1, 1}}));

    // Vertex 2 loses its last polygon but stays until asked.
    builder.delete_polygons({true, false, false});
    EXPECT_EQ(mesh.nb_vertices(), 5u);
    EXPECT_TRUE(mesh.is_vertex_isolated(2));
    EXPECT_TRUE(mesh.polygons_around_vertex(2).empty());
    EXPECT_EQ(tag->value(0), 12);
    const auto vertex_old2new = builder.delete_isolated_vertices();
    // Vertices after the removed one each move down by one.
    EXPECT_EQ(vertex_old2new, (std::vector<index_t>{0, 1, NO_ID, 2, 3}));
    // The old triangles (0, 3, 4) and (0, 4, 1) are renamed through that table.
    EXPECT_EQ(mesh.polygon_vertices(0), (PolygonVertices{0, 2, 3}));
    EXPECT_EQ(mesh.polygon_vertices(1), (PolygonVertices{0, 3, 1}));
    // New vertex 2 is old vertex 3, at (-1, 0).
    EXPECT_EQ(mesh.point(2), TestFixture::point(-1, 0));
    EXPECT_EQ(mesh.polygons_around_vertex(3), (Around{{0, 2}, {1, 1}}));

    // Everything can go; an empty mask on an empty mesh is fine.
    builder.delete_polygons({true, true});
    EXPECT_EQ(mesh.nb_polygons(), 0u);
    // With no polygons left, all four remaining vertices are isolated and deleted.
    EXPECT_EQ(builder.delete_isolated_vertices().size(), 4u);
    EXPECT_EQ(mesh.nb_vertices(), 0u);
    EXPECT_TRUE(builder.delete_polygons({}).empty());
}

TYPED_TEST(SurfaceMeshTest, SetPolygonVertexMovesIncidence) {
    this->add_fan();
    auto& mesh = *this->mesh;
    const auto vertex = this->builder->create_point(TestFixture::point(2, 2));
    // Triangle 0 becomes (0, 1, 5); vertex 2 is still held by triangle 1 at local index 1.
    this->builder->set_polygon_vertex({0, 2}, vertex);
    EXPECT_EQ(mesh.polygons_around_vertex(2), (Around{{1, 1}}));
    EXPECT_EQ(mesh.polygons_around_vertex(vertex), (Around{{0, 2}}));
    // Adjacency is the caller's business: still recorded as it was.
    EXPECT_EQ(mesh.polygon_adjacent_edge({0, 2}), PolygonEdge(1, 0));
    this->builder->compute_polygon_adjacencies();
    // Edge 2 of triangle 0 now runs 5 to 0, which no other polygon holds.
    EXPECT_TRUE(mesh.is_edge_on_border({0, 2}));
    // A polygon holding a vertex twice lists it once, at its first place.
    this->builder->set_polygon_vertex({0, 2}, 1);
    // Triangle 0 becomes (0, 1, 1). Vertex 1 is listed once, at local 1, next to triangle 3's
    // local 2, and the new vertex no longer belongs to any polygon.
    EXPECT_EQ(mesh.polygons_around_vertex(1), (Around{{0, 1}, {3, 2}}));
    EXPECT_TRUE(mesh.is_vertex_isolated(vertex));
}

TYPED_TEST(SurfaceMeshTest, ReversePolygonMovesEdgesAndNeighbourRecords) {
    this->add_square_and_triangles();
    const auto& mesh = *this->mesh;
    // Square edge 1 (1-2) faces triangle 1's edge 2 (2-1).
    ASSERT_EQ(mesh.polygon_adjacent_edge({0, 1}), PolygonEdge(1, 2));
    this->builder->reverse_polygon(0);
    // Local vertex 0 stays put and the rest run backwards.
    EXPECT_EQ(mesh.polygon_vertices(0), (PolygonVertices{0, 3, 2, 1}));
    // Old edge 1 is edge 4 - 1 - 1 = 2, still facing triangle 1.
    EXPECT_EQ(mesh.polygon_edge_vertices({0, 2}),
              (std::array<index_t, 2>{2, 1}));
    EXPECT_EQ(mesh.polygon_adjacent({0, 2}), 1u);
    EXPECT_EQ(mesh.polygon_adjacent_edge({1, 2}), PolygonEdge(0, 2));
    // New edge 1 runs 3 to 2; it was old edge 2, a border edge.
    EXPECT_FALSE(mesh.polygon_adjacent({0, 1}).has_value());
    this->builder->reverse_polygon(0);
    // A second reversal brings the neighbour's record back to edge 1.
    EXPECT_EQ(mesh.polygon_adjacent_edge({1, 2}), PolygonEdge(0, 1));
    // Index 9 is out of range with 3 polygons, and the mesh is left as it was.
    EXPECT_THROW(this->builder->reverse_polygon(9), OpenQuarnMeshException);
}

TYPED_TEST(SurfaceMeshTest, PolygonTablesMatchTheCheckedQueries) {
    this->add_square_and_triangles();
    // One one-sided cut shows that the tables report each side's own state.
    this->builder->unset_polygon_adjacent({1, 2});
    const auto& mesh = *this->mesh;
    const auto tables = mesh.polygon_tables();
    ASSERT_EQ(tables.nb_polygons(), mesh.nb_polygons());
    // 4 + 3 + 3 polygon vertices give 10 slots.
    EXPECT_EQ(tables.nb_slots(), 10u);
    for (index_t p = 0; p < mesh.nb_polygons(); ++p) {
        const auto vertices = tables.polygon_vertices(p);
        EXPECT_EQ(PolygonVertices(vertices.begin(), vertices.end()),
                  mesh.polygon_vertices(p));
        for (local_index_t e = 0; e < mesh.nb_polygon_edges(p); ++e) {
            const PolygonEdge edge{p, e};
            EXPECT_EQ(tables.edge_vertices(p, e),
                      mesh.polygon_edge_vertices(edge));
            const auto slot = tables.slot(p, e);
            const auto across = mesh.polygon_adjacent_edge(edge);
            EXPECT_EQ(tables.adjacent_polygons[slot],
                      across ? across->polygon_id : NO_ID);
            EXPECT_EQ(tables.adjacent_edges[slot],
                      across ? across->edge_id : NO_LID);
        }
    }
}

// Creating points and polygons in bulk must leave what creating them one by
// one leaves: tables, incidence lists (a repeated vertex listed once),
// attribute and edge counts; the points may be the mesh's own.
TYPED_TEST(SurfaceMeshTest, BulkCreationMatchesOneByOne) {
    constexpr auto dimension = TestFixture::dimension;
    const std::vector<Point<dimension>> points{
        this->point(0, 0), this->point(1, 0), this->point(1, 1),
        this->point(0, 1), this->point(2, 0)};
    const std::vector<std::vector<index_t>> polygons{
        {0, 1, 2, 3}, {1, 4, 2}, {2, 4, 4, 3}};
    auto& one_by_one = *this->mesh;
    one_by_one.enable_edges();
    for (const auto& point : points) {
        this->builder->create_point(point);
    }
    for (const auto& polygon : polygons) {
        this->builder->create_polygon(polygon);
    }
    for (index_t v = 0; v < 2; ++v) {
        // Copies of points 0 and 1 are appended from the mesh's own points, as the bulk side does
        // below.
        this->builder->create_point(one_by_one.point(v));
    }

    auto bulk = SurfaceMesh<dimension>::create();
    bulk->enable_edges();
    auto builder = SurfaceMeshBuilder<dimension>::create(*bulk);
    EXPECT_EQ(builder->create_points(points), 0u);
    std::vector<index_t> offsets{0};
    std::vector<index_t> vertices;
    for (const auto& polygon : polygons) {
        vertices.insert(vertices.end(), polygon.begin(), polygon.end());
        offsets.push_back(static_cast<index_t>(vertices.size()));
    }
    EXPECT_EQ(builder->create_polygons(offsets, vertices), 0u);
    // These points live inside the mesh that is growing, so the bulk call must read them correctly
    // while storage grows.
    const auto own = absl::MakeConstSpan(&bulk->point(0), 2);
    EXPECT_EQ(builder->create_points(own), 5u);
    // Offsets {0} with no vertices create nothing and return the current count, 3.
    EXPECT_EQ(builder->create_polygons({0}, {}), 3u);

    ASSERT_EQ(bulk->nb_vertices(), one_by_one.nb_vertices());
    ASSERT_EQ(bulk->nb_polygons(), one_by_one.nb_polygons());
    for (index_t v = 0; v < bulk->nb_vertices(); ++v) {
        EXPECT_EQ(bulk->point(v), one_by_one.point(v)) << v;
        EXPECT_EQ(bulk->polygons_around_vertex(v),
                  one_by_one.polygons_around_vertex(v))
            << v;
    }
    for (index_t p = 0; p < bulk->nb_polygons(); ++p) {
        EXPECT_EQ(bulk->polygon_vertices(p), one_by_one.polygon_vertices(p));
        // Adjacency was never computed on either mesh, so each polygon's edge 0 is on the border.
        EXPECT_TRUE(bulk->is_edge_on_border({p, 0}));
    }
    // 5 points plus the 2 copies.
    EXPECT_EQ(bulk->vertex_attribute_manager().nb_elements(), 7u);
    EXPECT_EQ(bulk->polygon_attribute_manager().nb_elements(), 3u);
    EXPECT_EQ(bulk->edges().nb_edges(), one_by_one.edges().nb_edges());
}

TYPED_TEST(SurfaceMeshTest, BulkCreationRefusesBadInputWithoutChange) {
    constexpr auto dimension = TestFixture::dimension;
    this->add_square_and_triangles();
    auto& builder = *this->builder;
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    using Offsets = std::vector<index_t>;
    const std::vector<std::pair<std::function<void()>, std::string>> cases{
        {[&] {
             // The first point is valid; the vertex count checked below shows that it was not kept
             // either.
             builder.create_points(std::vector<Point<dimension>>{
                 this->point(0, 0), this->point(nan, 0)});
         },
         "[MeshPointsBuilder::create_points] Point coordinates must be "
         "finite"},
        {[&] { builder.create_polygons({}, {}); },
         "[SurfaceMeshBuilder::create_polygons] Offsets must run from 0 to "
         "the 0 vertices given"},
        {[&] {
             // Offsets must start at 0.
             builder.create_polygons(Offsets{1, 3}, {0, 1, 2});
         },
         "[SurfaceMeshBuilder::create_polygons] Offsets must run from 0"},
        {[&] {
             // The last offset 3 differs from the 4 vertices given.
             builder.create_polygons(Offsets{0, 3}, {0, 1, 2, 3});
         },
         "[SurfaceMeshBuilder::create_polygons] Offsets must run from 0 to "
         "the 4 vertices given"},
        {[&] {
             // Offset 3 after 4 is reported as a decrease at polygon 1.
             builder.create_polygons(Offsets{0, 4, 3, 6}, {0, 1, 2, 3, 4, 5});
         },
         "[SurfaceMeshBuilder::create_polygons] Offsets decrease at polygon 1"},
        {[&] {
             // The second polygon gets entries 3 and 4 only, so its size is 2.
             builder.create_polygons(Offsets{0, 3, 5}, {0, 1, 2, 3, 4});
         },
         "[SurfaceMeshBuilder::create_polygons] A polygon has 3 to 255 "
         "vertices, got 2"},
        {[&] {
             // The mesh holds vertices 0 to 5, so 6 is out of range.
             builder.create_polygons(Offsets{0, 3, 6}, {0, 1, 2, 3, 4, 6});
         },
         "[SurfaceMeshBuilder::create_polygons] Vertex 6 out of range"},
    };
    for (const auto& [action, prefix] : cases) {
        expect_invalid_input(action, prefix);
    }
    // None of the refused calls added a vertex, polygon or attribute element.
    EXPECT_EQ(this->mesh->nb_vertices(), 6u);
    EXPECT_EQ(this->mesh->nb_polygons(), 3u);
    EXPECT_EQ(this->mesh->polygon_attribute_manager().nb_elements(), 3u);

    auto triangles = TriangulatedSurface<dimension>::create();
    auto generic = SurfaceMeshBuilder<dimension>::create(*triangles);
    generic->create_vertices(4);
    expect_invalid_input(
        [&] {
            // The first triangle is valid, but the second entry has 4 vertices; since every
            // polygon is checked first, no triangle is created.
            generic->create_polygons(Offsets{0, 3, 7}, {0, 1, 2, 0, 1, 2, 3});
        },
        "[SurfaceMeshBuilder::create_polygons] A TriangulatedSurface" +
            std::to_string(dimension) +
            "D takes polygons of 3 vertices only, got 4");
    EXPECT_EQ(triangles->nb_polygons(), 0u);
}

// compute_polygon_adjacencies may skip a mesh whose adjacency is current:
// after every kind of edit it must still end where a mesh built afresh
// from the same polygons ends. The records of single vertex fans and of
// consistent orientations survive only the edits that cannot change them.
TYPED_TEST(SurfaceMeshTest, AdjacencyAfterEditsMatchesAFreshMesh) {
    constexpr auto dimension = TestFixture::dimension;
    using Builder = SurfaceMeshBuilder<dimension>;
    struct Case {
        const char* title;
        std::function<void(Builder&)> edit;
        // keeps_fans and keeps_orientations are the flags expected after the edit, both having
        // been set just before it.
        bool keeps_fans;
        bool keeps_orientations;
    };
    const std::vector<Case> cases{
        {"nothing", [](Builder&) {}, true, true},
        {"a new polygon on a border edge",
         [](Builder& builder) {
             const auto vertex =
                 builder.create_point(TestFixture::point(0.5, 2));
             // The new triangle's edge 3-2 lies on square edge 2-3, which was on the border.
             builder.create_polygon(std::vector<index_t>{3, 2, vertex});
         },
         false, false},
        {"a vertex alone",
         [](Builder& builder) {
             builder.create_point(TestFixture::point(5, 5));
         },
         true, true},
        {"a polygon reversed",
         [](Builder& builder) { builder.reverse_polygon(1); }, true, false},
        {"polygons permuted",
         [](Builder& builder) {
             builder.permute_polygons({2, 0, 1});
         },
         true, true},
        {"vertices permuted",
         [](Builder& builder) {
             builder.permute_vertices({5, 4, 3, 2, 1, 0});
         },
         true, true},
        {"a vertex moved off a shared edge",
         [](Builder& builder) {
             const auto vertex = builder.create_point(TestFixture::point(3, 3));
             // Triangle 2 (2, 5, 4) loses vertex 2, which moves its edge 4-2 off the edge shared
             // with triangle 1.
             builder.set_polygon_vertex({2, 0}, vertex);
         },
         false, false},
        {"a polygon deleted",
         [](Builder& builder) {
             builder.delete_polygons({true, false, false});
         },
         false, false},
        {"one side cut",
         [](Builder& builder) {
             // Square edge 1 (1-2) is cut on the square's side only.
             builder.unset_polygon_adjacent({0, 1});
         },
         false, false},
        {"adjacency recomputed after a cut",
         [](Builder& builder) {
             builder.unset_polygon_adjacent({0, 1});
             // The marks are set again after the cut; the recomputation that follows must clear
             // them both.
             builder.mark_single_vertex_fans();
             builder.mark_consistent_polygon_orientations();
             builder.compute_polygon_adjacencies();
         },
         false, false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.title);
        auto mesh = SurfaceMesh<dimension>::create();
        auto builder = Builder::create(*mesh);
        for (const auto& xy : std::vector<std::array<double, 2>>{
                 {0, 0}, {1, 0}, {1, 1}, {0, 1}, {2, 0}, {2, 1}}) {
            builder->create_point(TestFixture::point(xy[0], xy[1]));
        }
        for (const auto& polygon : std::vector<std::vector<index_t>>{
                 {0, 1, 2, 3}, {1, 4, 2}, {2, 5, 4}}) {
            builder->create_polygon(polygon);
        }
        builder->compute_polygon_adjacencies();
        builder->mark_single_vertex_fans();
        builder->mark_consistent_polygon_orientations();
        test.edit(*builder);
        // The flags are read before the recomputation, which itself clears both marks.
        EXPECT_EQ(mesh->single_vertex_fans_known(), test.keeps_fans);
        EXPECT_EQ(mesh->consistent_polygon_orientations_known(),
                  test.keeps_orientations);
        builder->compute_polygon_adjacencies();

        auto fresh = SurfaceMesh<dimension>::create();
        auto fresh_builder = Builder::create(*fresh);
        // The fresh mesh copies points and polygons in order, so polygon and edge indices line up
        // for the comparison.
        for (index_t v = 0; v < mesh->nb_vertices(); ++v) {
            fresh_builder->create_point(mesh->point(v));
        }
        for (index_t p = 0; p < mesh->nb_polygons(); ++p) {
            fresh_builder->create_polygon(mesh->polygon_vertices(p));
        }
        fresh_builder->compute_polygon_adjacencies();
        for (index_t p = 0; p < mesh->nb_polygons(); ++p) {
            for (local_index_t e = 0; e < mesh->nb_polygon_edges(p); ++e) {
                EXPECT_EQ(mesh->polygon_adjacent_edge({p, e}),
                          fresh->polygon_adjacent_edge({p, e}))
                    << "polygon " << p << " edge " << static_cast<int>(e);
            }
        }
    }
}

TYPED_TEST(SurfaceMeshTest, DegeneratePolygons) {
    // Polygon 2 (0, 1, 3, 0, 2) visits vertex 0 twice. Polygons 3 and 4 have apexes at heights
    // 1e-13 and 1e-9 over the unit base 0-1.
    this->add({{0, 0}, {1, 0}, {2, 0}, {0, 1}, {0.5, 1e-13}, {0.5, 1e-9}},
              {{0, 1, 3}, {0, 1, 2}, {0, 1, 3, 0, 2}, {0, 4, 1}, {0, 1, 5}});
    const auto& mesh = *this->mesh;
    struct Case {
        index_t polygon;
        bool degenerate;
        const char* reason;
    };
    for (const auto& c :
         {Case{0, false, "area 0.5"}, Case{1, true, "three points on a line"},
          Case{2, true, "vertex 0 repeated, area 0.5"},
          Case{3, true, "height a 1e-13 share of its base: a sliver"},
          Case{4, false,
               "area 5e-10 but height a 1e-9 share of its base: "
               "small, not degenerate, whatever the units"}}) {
        SCOPED_TRACE(c.reason);
        EXPECT_EQ(mesh.is_polygon_degenerated(c.polygon), c.degenerate);
    }
    EXPECT_DOUBLE_EQ(mesh.polygon_area(2), 0.5);
    // A polygon holding vertex 0 twice shows both of its edges to 2, and
    // its first position around 0.
    EXPECT_EQ(mesh.polygons_from_edge_vertices(0, 2),
              (Edges{{1, 2}, {2, 3}, {2, 4}}));
    // Polygons 0 and 1 come first around vertex 0, then polygon 2 at its first place, local 0.
    EXPECT_EQ(mesh.polygons_around_vertex(0)[2], PolygonVertex(2, 0));
    // Three polygon edges join 0 and 2: no adjacency there.
    EXPECT_TRUE(mesh.is_edge_on_border({2, 3}));
}

TYPED_TEST(SurfaceMeshTest, BadIndicesThrow) {
    this->add_square_and_triangles();
    const auto& mesh = *this->mesh;
    auto& builder = *this->builder;
    const std::vector<std::pair<std::function<void()>, std::string>> cases{
        {[&] { mesh.nb_polygon_vertices(3); },
         "[SurfaceMesh::nb_polygon_vertices] Polygon 3 out of range"},
        {[&] {
             mesh.polygon_vertex({1, 3});
         },
         "[SurfaceMesh::polygon_vertex] Local index 3 out of range in "
         "polygon 1"},
        {[&] {
             mesh.polygon_edge_vertex({0, 0}, 2);
         },
         "[SurfaceMesh::polygon_edge_vertex] Edge end 2"},
        {[&] {
             mesh.polygon_adjacent({NO_ID, 0});
         },
         "[SurfaceMesh::polygon_adjacent] Polygon 4294967295"},
        {[&] { mesh.is_vertex_on_border(6); },
         "[SurfaceMesh::is_vertex_on_border] Vertex 6 out of range"},
        {[&] { mesh.polygons_from_edge_vertices(0, 6); },
         "[SurfaceMesh::polygons_from_edge_vertices] Vertex 6"},
        {[&] { mesh.polygon_barycenter(7); },
         "[SurfaceMesh::polygon_barycenter] Polygon 7"},
        {[&] { mesh.edges(); }, "[SurfaceMesh::edges] The edge list is not "
                                "enabled"},
        {[&] {
             builder.create_polygon({0, 1});
         },
         "[SurfaceMeshBuilder::create_polygon] A polygon has 3 to 255 "
         "vertices, got 2"},
        {[&] {
             builder.create_polygon({0, 1, 6});
         },
         "[SurfaceMeshBuilder::create_polygon] Vertex 6 out of range"},
        {[&] { builder.create_polygon(std::vector<index_t>(256, 0)); },
         "[SurfaceMeshBuilder::create_polygon] A polygon has 3 to 255 "
         "vertices, got 256"},
        {[&] {
             builder.set_polygon_vertex({0, 4}, 0);
         },
         "[SurfaceMeshBuilder::set_polygon_vertex] Local index 4"},
        {[&] {
             builder.set_polygon_vertex({0, 0}, 6);
         },
         "[SurfaceMeshBuilder::set_polygon_vertex] Vertex 6"},
        {[&] {
             builder.set_polygon_adjacent({0, 0}, 3);
         },
         "[SurfaceMeshBuilder::set_polygon_adjacent] Polygon 3 out of range"},
        {[&] {
             // Edge 0 of the square joins 0 and 1, and triangle 2 (2, 5, 4) has no such edge.
             builder.set_polygon_adjacent({0, 0}, 2);
         },
         "[SurfaceMeshBuilder::set_polygon_adjacent] Polygon 2 has no edge "
         "joining vertices 0 and 1 of edge 0 of polygon 0"},
        {[&] {
             builder.unset_polygon_adjacent({2, 3});
         },
         "[SurfaceMeshBuilder::unset_polygon_adjacent] Local index 3"},
        {[&] { builder.delete_polygons({true}); },
         "[SurfaceMeshBuilder::delete_polygons] 1 flags given for 3 "
         "polygons"},
    };
    for (const auto& [action, prefix] : cases) {
        expect_invalid_input(action, prefix);
    }
    // Edges are enabled only now so that the `edges()` case above fails. The square's 4 edges,
    // plus 1-4 and 4-2, plus 2-5 and 5-4, make 8.
    this->mesh->enable_edges();
    const auto& edges = mesh.edges();
    const std::vector<std::pair<std::function<void()>, std::string>> edge_cases{
        {[&] { edges.edge_vertices(8); },
         "[SurfaceEdges::edge_vertices] Edge 8 out of range, number of "
         "edges: 8"},
        {[&] { edges.is_edge_isolated(NO_ID); },
         "[SurfaceEdges::is_edge_isolated] Edge 4294967295"},
        {[&] {
             edges.edge_from_vertices({0, 6});
         },
         "[SurfaceEdges::edge_from_vertices] Vertex 6 out of range"},
    };
    for (const auto& [action, prefix] : edge_cases) {
        expect_invalid_input(action, prefix);
    }
    // Nothing changed on the way.
    EXPECT_EQ(mesh.nb_polygons(), 3u);
    EXPECT_EQ(mesh.polygon_attribute_manager().nb_elements(), 3u);
    EXPECT_EQ(mesh.polygon_vertices(0), (PolygonVertices{0, 1, 2, 3}));
    EXPECT_EQ(mesh.polygon_adjacent({0, 1}), 1u);
}

TYPED_TEST(SurfaceMeshTest, CloneKeepsNumberingAdjacencyAndAttributes) {
    this->add_square_and_triangles();
    // Triangle 1's edge 1 (4-2) is cut on its own side only; triangle 2 still faces it.
    this->builder->unset_polygon_adjacent({1, 1});
    this->mesh->enable_edges();
    this->mesh->polygon_attribute_manager()
        .template find_or_create_attribute<VariableAttribute, double>("w", 0.)
        ->set_value(2, 4.5);
    const auto copy = this->mesh->clone();
    EXPECT_EQ(copy->impl_name(), this->mesh->impl_name());
    EXPECT_EQ(copy->id(), this->mesh->id());
    ASSERT_EQ(copy->nb_polygons(), 3u);
    EXPECT_EQ(copy->polygon_vertices(1), (PolygonVertices{1, 4, 2}));
    EXPECT_EQ(copy->point(5), TestFixture::point(2, 1));
    EXPECT_TRUE(copy->is_edge_on_border({1, 1})) << "one-sided cut kept";
    EXPECT_EQ(copy->polygon_adjacent({2, 2}), 1u);
    EXPECT_EQ(copy->polygon_attribute_manager()
                  .template find_attribute<double>("w")
                  ->value(2),
              4.5);
    ASSERT_TRUE(copy->are_edges_enabled());
    EXPECT_EQ(copy->edges().nb_edges(), 8u);
    EXPECT_EQ(copy->edges().edge_from_vertices({4, 2}), 5u);

    // The copy is independent, and so is its edge list.
    auto copy_builder =
        SurfaceMeshBuilder<TestFixture::dimension>::create(*copy);
    // Edges 3-2 and 2-5 already exist, so only 5-3 is new: 8 becomes 9 on the copy alone.
    copy_builder->create_polygon({3, 2, 5});
    EXPECT_EQ(copy->edges().nb_edges(), 9u);
    EXPECT_EQ(this->mesh->edges().nb_edges(), 8u);
    EXPECT_EQ(this->mesh->nb_polygons(), 3u);
}

TYPED_TEST(SurfaceMeshTest, TriangulatedBuilderTakesTrianglesOnly) {
    constexpr auto dimension = TestFixture::dimension;
    auto triangles = TriangulatedSurface<dimension>::create();
    auto builder = TriangulatedSurfaceBuilder<dimension>::create(*triangles);
    builder->create_vertices(4);
    EXPECT_EQ(builder->create_triangle({0, 1, 2}), 0u);
    EXPECT_EQ(builder->create_triangle({2, 1, 3}), 1u);
    // Through the generic builder too: the mesh type decides.
    auto generic = SurfaceMeshBuilder<dimension>::create(*triangles);
    expect_invalid_input(
        [&] {
            generic->create_polygon({0, 1, 2, 3});
        },
        "[SurfaceMeshBuilder::create_polygon] A TriangulatedSurface" +
            std::to_string(dimension) +
            "D takes polygons of 3 vertices only, got 4");
    EXPECT_EQ(triangles->nb_polygons(), 2u);
    EXPECT_EQ(triangles->clone()->type_name(), triangles->type_name());
}

// A surface of an implementation without a registered builder.
template <index_t dimension>
class UnregisteredSurface final : public PolygonalSurface<dimension> {
public:
    // This key has no registered builder, so the builder factory cannot match it.
    MeshImpl impl_name() const override { return MeshImpl{"NoSuchSurface"}; }
    std::unique_ptr<VertexSet> clone_vertex_set() const override {
        return std::make_unique<UnregisteredSurface>();
    }
};

TYPED_TEST(SurfaceMeshTest, BuilderFactoryMiss) {
    UnregisteredSurface<TestFixture::dimension> mesh;
    try {
        SurfaceMeshBuilder<TestFixture::dimension>::create(mesh);
        FAIL() << "no exception";
    } catch (const OpenQuarnMeshException& e) {
        // The factory's message has no operation prefix, unlike the builder's own checks.
        EXPECT_STREQ(e.what(),
                     "Cannot create mesh builder with key: NoSuchSurface");
        EXPECT_EQ(e.kind(), ExceptionKind::INVALID_INPUT);
    }
}

TYPED_TEST(SurfaceMeshTest, ConcurrentUnsetOnDistinctPolygonEdges) {
    // A 30 x 30 grid of squares split into triangles.
    constexpr index_t SIDE = 30;
    std::vector<std::array<double, 2>> points;
    for (index_t j = 0; j <= SIDE; ++j) {
        for (index_t i = 0; i <= SIDE; ++i) {
            points.push_back({static_cast<double>(i), static_cast<double>(j)});
        }
    }
    const auto triangles = testing::grid_triangles(SIDE);
    this->add(points, triangles);
    const auto& mesh = *this->mesh;
    const auto nb_polygons = mesh.nb_polygons();
    std::vector<PolygonEdge> cut;
    // Every even polygon has all three of its edges cut, on its own side.
    for (index_t polygon = 0; polygon < nb_polygons; polygon += 2) {
        for (local_index_t edge = 0; edge < 3; ++edge) {
            cut.emplace_back(polygon, edge);
        }
    }
    // Four threads share the builder; each cuts every fourth polygon edge
    // of the even polygons, on that side only.
    constexpr std::size_t NB_THREADS = 4;
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < NB_THREADS; ++t) {
        threads.emplace_back([&, t] {
            // Thread t takes entries t, t + 4, t + 8 and so on, so no two threads write the same
            // slot.
            for (auto i = t; i < cut.size(); i += NB_THREADS) {
                this->builder->unset_polygon_adjacent(cut[i]);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    index_t still_adjacent = 0;
    for (index_t polygon = 0; polygon < nb_polygons; ++polygon) {
        for (local_index_t edge = 0; edge < 3; ++edge) {
            const auto adjacent = mesh.polygon_adjacent({polygon, edge});
            if (polygon % 2 == 0) {
                EXPECT_FALSE(adjacent.has_value());
            } else if (adjacent) {
                ++still_adjacent;
            }
        }
    }
    // Every inner edge of the grid (3 S^2 edges, 4 S of them on the
    // border) has exactly one odd side, which keeps its adjacency.
    EXPECT_EQ(still_adjacent, 3 * SIDE * SIDE - 2 * SIDE);
}

TEST(SurfaceMesh3D, PolygonNormal) {
    auto mesh = SurfaceMesh<3>::create();
    auto builder = SurfaceMeshBuilder<3>::create(*mesh);
    for (const auto& xyz : {std::array<double, 3>{0, 0, 0},
                            {1, 0, 0},
                            {1, 1, 0},
                            {0, 1, 0},
                            {2, 0, 0},
                            {0.5, 0.5, 1}}) {
        builder->create_point(Point<3>{xyz});
    }
    builder->create_polygon({0, 1, 2, 3}); // counter-clockwise from +z
    builder->create_polygon({0, 3, 2, 1}); // the other way round
    // Vertices 0, 1 and 4 lie on one line, so there is no normal and the polygon is degenerate.
    builder->create_polygon({0, 1, 4});    // flat: no normal
    builder->create_polygon({0, 1, 5});    // in the plane y = z / 2
    EXPECT_EQ(mesh->polygon_normal(0), Vector<3>({0, 0, 1}));
    EXPECT_EQ(mesh->polygon_normal(1), Vector<3>({0, 0, -1}));
    EXPECT_FALSE(mesh->polygon_normal(2).has_value());
    // The cross product of (1, 0, 0) and (0.5, 0.5, 1) is (0, -1, 0.5). Divided by its length, the
    // square root of 1.25, it gives (0, -2/√5, 1/√5).
    const auto tilted = mesh->polygon_normal(3).value();
    EXPECT_NEAR(tilted.length(), 1., 1e-12);
    EXPECT_NEAR(tilted.value(0), 0., 1e-12);
    EXPECT_NEAR(tilted.value(1), -2. / std::sqrt(5.), 1e-12);
    EXPECT_NEAR(tilted.value(2), 1. / std::sqrt(5.), 1e-12);
    EXPECT_TRUE(mesh->is_polygon_degenerated(2));
    expect_invalid_input([&] { mesh->polygon_normal(4); },
                         "[SurfaceMesh::polygon_normal] Polygon 4");
}
} // namespace
} // namespace quarn
