/*
 * Tests the surface split modifier on two triangles sharing edge 1-2: edge and polygon splits, a
 * repeated split of a triangle made by an earlier split, clean()'s tables, and the errors for
 * inactive and out-of-range polygons. A 2D case splits the edge between a quad and a triangle.
 * After each split, adjacency is compared with a full recomputation on a copy holding only the
 * active polygons.
 */
#include <quarn/modifier/triangulated_surface_modifier.h>

#include <gtest/gtest.h>

#include <quarn/basic/concat.h>
#include <quarn/basic/openquarn_exception.h>
#include <quarn/mesh/attribute_variable.h>
#include <quarn/mesh/polygonal_surface.h>
#include <quarn/mesh/polygonal_surface_builder.h>

namespace quarn {
namespace {
// Checks the adjacency of the active polygons against a recomputation
// from scratch on a copy holding only them.
template <index_t dimension>
void expect_consistent_adjacency(
    const SurfaceMesh<dimension>& mesh,
    const SurfaceMeshModifier<dimension>& modifier) {
    // Cloned so the recomputation does not touch the mesh under test.
    auto copy = mesh.clone();
    auto builder = SurfaceMeshBuilder<dimension>::create(*copy);
    std::vector<bool> inactive(mesh.nb_polygons());
    std::vector<index_t> kept;
    for (index_t p = 0; p < mesh.nb_polygons(); ++p) {
        inactive[p] = !modifier.is_polygon_active(p);
        if (!inactive[p]) {
            kept.push_back(p);
        }
    }
    builder->delete_polygons(inactive);
    builder->compute_polygon_adjacencies();
    // Copy polygon i is taken to be kept[i], relying on deletion keeping the survivors in order;
    // edges are matched by the same local number e.
    for (index_t i = 0; i < kept.size(); ++i) {
        for (local_index_t e = 0; e < copy->nb_polygon_edges(i); ++e) {
            const auto expected = copy->polygon_adjacent({i, e});
            const auto actual = mesh.polygon_adjacent({kept[i], e});
            SCOPED_TRACE(concat("polygon ", kept[i], " edge ", int{e}));
            ASSERT_EQ(expected.has_value(), actual.has_value());
            if (expected) {
                EXPECT_EQ(kept[*expected], *actual);
            }
        }
    }
}

// Two triangles (0, 1, 2) and (1, 3, 2) sharing the edge 1-2.
class TriangulatedSurfaceModifierTest : public ::testing::Test {
protected:
    TriangulatedSurfaceModifierTest()
        : mesh(TriangulatedSurface<3>::create()),
          builder(TriangulatedSurfaceBuilder<3>::create(*mesh)),
          modifier(*mesh, *builder) {
        for (const auto& point :
             {Point<3>({0., 0., 0.}), Point<3>({1., 0., 0.}),
              Point<3>({0., 1., 0.}), Point<3>({1., 1., 0.})}) {
            builder->create_point(point);
        }
        builder->create_triangle({0, 1, 2});
        builder->create_triangle({1, 3, 2});
        builder->compute_polygon_adjacencies();
        auto height = mesh->vertex_attribute_manager()
                          .find_or_create_attribute<VariableAttribute, double>(
                              "height", 0., {false, true, true});
        auto tag =
            mesh->vertex_attribute_manager()
                .find_or_create_attribute<VariableAttribute, int>("tag", 0);
        // Only vertices 1 and 2, the ends of the edge to be split, get non-default values.
        height->set_value(1, 4.);
        height->set_value(2, 8.);
        tag->set_value(1, 10);
        tag->set_value(2, 20);
    }

    std::unique_ptr<TriangulatedSurface<3>> mesh;
    std::unique_ptr<TriangulatedSurfaceBuilder<3>> builder;
    TriangulatedSurfaceModifier<3> modifier;
};

TEST_F(TriangulatedSurfaceModifierTest, EdgeSplitKeepsIndicesUntilClean) {
    // A quarter of the way from vertex 1 to vertex 2.
    const auto info =
        modifier.split_edge(PolygonEdge{0, 1}, Point<3>({0.75, 0.25, 0.}));
    EXPECT_EQ(info.new_vertex, 4u) << "one vertex, appended";
    // Triangle 0 gives 2 and 3 and triangle 1 gives 4 and 5, two for each triangle in the order
    // the triangles were replaced.
    EXPECT_EQ(info.polygons, (std::vector<std::pair<index_t, index_t>>{
                                 {2, 0}, {3, 0}, {4, 1}, {5, 1}}));
    EXPECT_FALSE(modifier.is_polygon_active(0));
    EXPECT_FALSE(modifier.is_polygon_active(1));
    EXPECT_TRUE(modifier.is_polygon_active(5));
    // (x, y, z) split on x-y gives (x, new, z) and (new, y, z).
    EXPECT_EQ(mesh->polygon_vertices(2), (PolygonVertices{1, 4, 0}));
    EXPECT_EQ(mesh->polygon_vertices(3), (PolygonVertices{4, 2, 0}));
    // Triangle 1 = (1, 3, 2) holds the pair as edge 2 with x = 2, y = 1, z = 3, giving (2, 4, 3)
    // and then (4, 1, 3).
    EXPECT_EQ(mesh->polygon_vertices(4), (PolygonVertices{2, 4, 3}));
    expect_consistent_adjacency<3>(*mesh, modifier);

    const auto& attributes = mesh->vertex_attribute_manager();
    // Weights 0.75 for vertex 1 and 0.25 for vertex 2 give 0.75 × 4 + 0.25 × 8 = 5.
    EXPECT_DOUBLE_EQ(attributes.find_attribute<double>("height")->value(4),
                     0.75 * 4. + 0.25 * 8.);
    EXPECT_EQ(attributes.find_attribute<int>("tag")->value(4), 10)
        << "not interpolable: the nearer end's value";

    // A new triangle can be split again before cleaning.
    const auto again =
        modifier.split_edge(PolygonEdge{2, 0}, Point<3>({0.9, 0.1, 0.}));
    // Edge 0 of triangle 2 = (1, 4, 0) is the pair 1-4, which triangle 5 = (4, 1, 3) also holds.
    // Vertex 5 is appended and triangles 6-9 are created.
    EXPECT_EQ(again.new_vertex, 5u);
    EXPECT_EQ(again.polygons.size(), 4u) << "triangles 2 and 5 share 1-4";
    expect_consistent_adjacency<3>(*mesh, modifier);

    // Inactive 0, 1, 2 and 5 map to NO_ID, and the survivors 3, 4, 6, 7, 8, 9 become 0-5; vertices
    // 0-5 all stay.
    const auto tables = modifier.clean();
    EXPECT_EQ(tables.polygons, (std::vector<index_t>{NO_ID, NO_ID, NO_ID, 0, 1,
                                                     NO_ID, 2, 3, 4, 5}));
    EXPECT_EQ(tables.vertices.size(), 6u);
    EXPECT_EQ(mesh->nb_polygons(), 6u);
    // clean() clears the flags, so every remaining polygon reports active.
    for (index_t p = 0; p < mesh->nb_polygons(); ++p) {
        EXPECT_TRUE(modifier.is_polygon_active(p));
    }
}

TEST_F(TriangulatedSurfaceModifierTest, PolygonSplitAndErrors) {
    // Vertex 4 is added and triangle 0 = (0, 1, 2) becomes 2, 3 and 4; the last fan triangle
    // closes from vertex 2 back to 0.
    const auto info = modifier.split_polygon(0, Point<3>({0.2, 0.2, 0.}));
    EXPECT_EQ(info.polygons.size(), 3u);
    EXPECT_EQ(mesh->polygon_vertices(4), (PolygonVertices{2, 0, 4}));
    expect_consistent_adjacency<3>(*mesh, modifier);
    // Triangle 0 is now inactive, so both overloads given it throw before creating any vertex.
    EXPECT_THROW(modifier.split_polygon(0, Point<3>{}), OpenQuarnMeshException);
    EXPECT_THROW(modifier.split_edge(PolygonEdge{0, 0}, Point<3>{}),
                 OpenQuarnMeshException);
    // Only polygons 0-4 exist, so index 9 is out of range.
    EXPECT_THROW(modifier.split_edge(PolygonEdge{9, 0}, Point<3>{}),
                 OpenQuarnMeshException);
}

TEST(SurfaceMeshModifier, PolygonGainsTheVertex) {
    auto mesh = PolygonalSurface<2>::create();
    auto builder = PolygonalSurfaceBuilder<2>::create(*mesh);
    for (const auto& point :
         {Point<2>({0., 0.}), Point<2>({1., 0.}), Point<2>({1., 1.}),
          Point<2>({0., 1.}), Point<2>({2., 0.5})}) {
        builder->create_point(point);
    }
    builder->create_polygon(std::vector<index_t>{0, 1, 2, 3});
    builder->create_polygon(std::vector<index_t>{1, 4, 2});
    builder->compute_polygon_adjacencies();
    SurfaceMeshModifier<2> modifier{*mesh, *builder};
    // Edge 1 of the quad is the pair 1-2, which triangle 1 = (1, 4, 2) holds as its edge 2, so new
    // vertex 5 goes into both.
    const auto info =
        modifier.split_edge(PolygonEdge{0, 1}, Point<2>({1., 0.5}));
    EXPECT_EQ(mesh->polygon_vertices(2), (PolygonVertices{0, 1, 5, 2, 3}));
    EXPECT_EQ(mesh->polygon_vertices(3), (PolygonVertices{2, 5, 4}));
    EXPECT_EQ(mesh->polygon_vertices(4), (PolygonVertices{5, 1, 4}))
        << "the triangle on the other side is split in two";
    // One replacement comes from the quad and two from the triangle.
    EXPECT_EQ(info.polygons.size(), 3u);
    expect_consistent_adjacency<2>(*mesh, modifier);
}
} // namespace
} // namespace quarn
