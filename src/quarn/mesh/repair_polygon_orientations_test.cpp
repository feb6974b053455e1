#include <quarn/mesh/repair_polygon_orientations.h>

#include <algorithm>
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
using Polygons = std::vector<PolygonVertices>;
using Pair = std::array<index_t, 2>;

template <index_t dimension>
Polygons all_polygons(const SurfaceMesh<dimension>& mesh) {
    Polygons polygons;
    for (index_t polygon = 0; polygon < mesh.nb_polygons(); ++polygon) {
        polygons.push_back(mesh.polygon_vertices(polygon));
    }
    return polygons;
}

// Checks that every adjacency record names an edge of the neighbour
// joining the same two vertices in the other direction, and that the
// neighbour records the edge back.
template <index_t dimension>
void expect_consistently_oriented(const SurfaceMesh<dimension>& mesh) {
    for (index_t polygon = 0; polygon < mesh.nb_polygons(); ++polygon) {
        for (local_index_t e = 0; e < mesh.nb_polygon_edges(polygon); ++e) {
            const PolygonEdge edge{polygon, e};
            const auto across = mesh.polygon_adjacent_edge(edge);
            if (!across) {
                continue;
            }
            SCOPED_TRACE(testing::Message()
                         << "polygon " << polygon << " edge " << int{e});
            const auto ends = mesh.polygon_edge_vertices(edge);
            const auto other = mesh.polygon_edge_vertices(*across);
            EXPECT_EQ(other[0], ends[1]);
            EXPECT_EQ(other[1], ends[0]);
            const auto back = mesh.polygon_adjacent_edge(*across);
            ASSERT_TRUE(back.has_value());
            EXPECT_EQ(back->polygon_id, polygon);
            EXPECT_EQ(back->edge_id, e);
        }
    }
}

template <typename Dimension>
class RepairPolygonOrientationsTest : public ::testing::Test {
protected:
    static constexpr index_t dimension = Dimension::value;

    RepairPolygonOrientationsTest()
        : mesh(SurfaceMesh<dimension>::create()),
          builder(SurfaceMeshBuilder<dimension>::create(*mesh)) {}

    void add(index_t nb_vertices, const Polygons& polygons) {
        builder->create_vertices(nb_vertices);
        for (const auto& polygon : polygons) {
            builder->create_polygon(polygon);
        }
        builder->compute_polygon_adjacencies();
    }

    void repair() { repair_polygon_orientations(*mesh, *builder); }

    std::unique_ptr<SurfaceMesh<dimension>> mesh;
    std::unique_ptr<SurfaceMeshBuilder<dimension>> builder;
};

using Dimensions = ::testing::Types<std::integral_constant<index_t, 2>,
                                    std::integral_constant<index_t, 3>>;
TYPED_TEST_SUITE(RepairPolygonOrientationsTest, Dimensions);

// A fan of four triangles around vertex 0 and a pentagon on edge 1-2, all
// oriented against triangle 0, the lowest polygon, which wins.
TYPED_TEST(RepairPolygonOrientationsTest, ReversesAgainstLowestPolygon) {
    auto& mesh = *this->mesh;
    this->add(8, {{0, 2, 1}, {0, 2, 3}, {0, 3, 4}, {0, 4, 1}, {2, 1, 5, 6, 7}});
    mesh.enable_edges();
    const auto nb_edges = mesh.edges().nb_edges();
    std::vector<Pair> edges;
    for (index_t edge = 0; edge < nb_edges; ++edge) {
        edges.push_back(mesh.edges().edge_vertices(edge));
    }
    auto weight =
        mesh.polygon_attribute_manager()
            .template find_or_create_attribute<VariableAttribute, double>(
                "weight", 0.);
    auto seen =
        mesh.edges()
            .edge_attribute_manager()
            .template find_or_create_attribute<VariableAttribute, index_t>(
                "seen", 0);
    for (index_t polygon = 0; polygon < 5; ++polygon) {
        weight->set_value(polygon, polygon + .5);
    }
    for (index_t edge = 0; edge < nb_edges; ++edge) {
        seen->set_value(edge, 100 + edge);
    }

    this->repair();

    // Reversal keeps local vertex 0 and reverses the others.
    EXPECT_EQ(
        all_polygons(mesh),
        (Polygons{
            {0, 2, 1}, {0, 3, 2}, {0, 4, 3}, {0, 1, 4}, {2, 7, 6, 5, 1}}));
    expect_consistently_oriented(mesh);
    // Old local edge e is now n - 1 - e: pentagon edge 0 (2-1) became
    // edge 4 (1-2), still facing triangle 0.
    EXPECT_EQ(mesh.polygon_adjacent({4, 4}), index_t{0});
    EXPECT_EQ(mesh.polygon_adjacent_edge({0, 1}), (PolygonEdge{4, 4}));
    for (index_t polygon = 0; polygon < 5; ++polygon) {
        EXPECT_EQ(weight->value(polygon), polygon + .5);
    }
    // The edge list keeps its numbering and values, with nothing added.
    ASSERT_EQ(mesh.edges().nb_edges(), nb_edges);
    for (index_t edge = 0; edge < nb_edges; ++edge) {
        EXPECT_EQ(mesh.edges().edge_vertices(edge), edges[edge]);
        EXPECT_EQ(seen->value(edge), 100 + edge);
    }

    // A consistent mesh is left alone.
    this->repair();
    EXPECT_EQ(all_polygons(mesh)[1], (PolygonVertices{0, 3, 2}));
}

// A 3 x 3 grid of squares cut in two, two triangles in three reversed:
// the middle edge of each triangle is interior, so it meets reversed and
// kept neighbours alike.
TYPED_TEST(RepairPolygonOrientationsTest, GridWithScatteredReversals) {
    Polygons original;
    for (index_t j = 0; j < 3; ++j) {
        for (index_t i = 0; i < 3; ++i) {
            const auto corner = 4 * j + i;
            original.push_back({corner, corner + 1, corner + 5});
            original.push_back({corner, corner + 5, corner + 4});
        }
    }
    auto triangles = original;
    for (std::size_t t = 0; t < triangles.size(); ++t) {
        if (t % 3 != 0) {
            std::swap(triangles[t][1], triangles[t][2]);
        }
    }
    this->add(16, triangles);
    this->repair();
    expect_consistently_oriented(*this->mesh);
    // Triangle 0 kept its orientation, which is the original one; the
    // reversals keep local vertex 0, which gives back the original
    // triangles.
    EXPECT_EQ(all_polygons(*this->mesh), original);
    EXPECT_TRUE(this->mesh->consistent_polygon_orientations_known());

    // A polygon reversed after the repair: the next repair must see it.
    this->builder->reverse_polygon(4);
    EXPECT_FALSE(this->mesh->consistent_polygon_orientations_known());
    this->repair();
    EXPECT_EQ(all_polygons(*this->mesh), original);
}

TYPED_TEST(RepairPolygonOrientationsTest, OneSidedRecordsFollow) {
    auto& mesh = *this->mesh;
    this->add(5, {{0, 2, 1}, {0, 2, 3}, {0, 3, 4}, {0, 4, 1}});
    // Triangle 0 records edge 0 (0-2) of triangle 1, which does not record
    // it back; triangle 1 is reached through the rest of the fan.
    ASSERT_EQ(mesh.polygon_adjacent_edge({0, 0}), (PolygonEdge{1, 0}));
    this->builder->unset_polygon_adjacent({1, 0});

    this->repair();

    // Triangle 1 became 0-3-2: its edge 0-2 is now edge 2.
    EXPECT_EQ(mesh.polygon_vertices(1), (PolygonVertices{0, 3, 2}));
    EXPECT_EQ(mesh.polygon_adjacent_edge({0, 0}), (PolygonEdge{1, 2}));
    EXPECT_FALSE(mesh.polygon_adjacent({1, 2}).has_value());
    EXPECT_EQ(mesh.polygon_adjacent_edge({1, 0}), (PolygonEdge{2, 2}));
}

TYPED_TEST(RepairPolygonOrientationsTest, KeepsIsolatedEdgesOfTheList) {
    auto& mesh = *this->mesh;
    this->add(5, {{0, 1, 2}, {1, 2, 3}});
    mesh.enable_edges();
    // Moving vertex 3 to 4 leaves edges 3 (2-3) and 4 (3-1) listed but
    // isolated.
    this->builder->set_polygon_vertex({1, 2}, 4);
    this->builder->compute_polygon_adjacencies();
    const auto nb_edges = mesh.edges().nb_edges();
    ASSERT_TRUE(mesh.edges().is_edge_isolated(3));

    this->repair();

    EXPECT_EQ(all_polygons(mesh)[1], (PolygonVertices{1, 4, 2}));
    expect_consistently_oriented(mesh);
    // Purging the pairs the reversal passed through would renumber the
    // isolated edges: they all stay.
    EXPECT_GE(mesh.edges().nb_edges(), nb_edges);
    EXPECT_EQ(mesh.edges().edge_vertices(3), (Pair{2, 3}));
}

// A band of three quads whose last one is glued to the first after a half
// turn, and two triangles 3 and 4 forming an orientable part.
TYPED_TEST(RepairPolygonOrientationsTest, MobiusBandThrowsAfterOtherParts) {
    auto& mesh = *this->mesh;
    const Polygons band{{0, 3, 4, 1}, {1, 4, 5, 2}, {2, 5, 0, 3}};
    this->add(10, {band[0], band[1], band[2], {6, 7, 8}, {6, 7, 9}});
    try {
        this->repair();
        ADD_FAILURE() << "no exception";
    } catch (const OpenQuarnMeshException& e) {
        EXPECT_EQ(e.kind(), ExceptionKind::INVALID_INPUT);
        EXPECT_EQ(std::string{e.what()}.rfind("[repair_polygon_orientations] "
                                              "The connected part of polygon "
                                              "0 (3 polygons)",
                                              0),
                  0u)
            << e.what();
    }
    // The band is left as it was, the triangles are repaired, and every
    // record is still symmetric and on matching vertices.
    EXPECT_FALSE(mesh.consistent_polygon_orientations_known());
    const auto polygons = all_polygons(mesh);
    EXPECT_EQ(Polygons(polygons.begin(), polygons.begin() + 3), band);
    EXPECT_EQ(polygons[4], (PolygonVertices{6, 9, 7}));
    for (index_t polygon = 0; polygon < mesh.nb_polygons(); ++polygon) {
        for (local_index_t e = 0; e < mesh.nb_polygon_edges(polygon); ++e) {
            if (const auto across = mesh.polygon_adjacent_edge({polygon, e})) {
                EXPECT_EQ(mesh.polygon_adjacent_edge(*across),
                          (PolygonEdge{polygon, e}));
                auto ends = mesh.polygon_edge_vertices({polygon, e});
                auto other = mesh.polygon_edge_vertices(*across);
                std::sort(ends.begin(), ends.end());
                std::sort(other.begin(), other.end());
                EXPECT_EQ(ends, other);
            }
        }
    }
}

TYPED_TEST(RepairPolygonOrientationsTest, StaleAdjacencyThrowsBeforeChanges) {
    auto& mesh = *this->mesh;
    this->add(5, {{0, 1, 2}, {1, 2, 3}});
    // Triangle 1 now joins 1-4: the records across edge 1-2 are stale.
    this->builder->set_polygon_vertex({1, 1}, 4);
    try {
        this->repair();
        ADD_FAILURE() << "no exception";
    } catch (const OpenQuarnMeshException& e) {
        EXPECT_EQ(e.kind(), ExceptionKind::INVALID_INPUT);
        EXPECT_EQ(std::string{e.what()}.rfind(
                      "[repair_polygon_orientations] Edge", 0),
                  0u)
            << e.what();
    }
    EXPECT_EQ(all_polygons(mesh), (Polygons{{0, 1, 2}, {1, 4, 3}}));

    // An empty mesh needs nothing.
    const auto empty = SurfaceMesh<TestFixture::dimension>::create();
    const auto builder =
        SurfaceMeshBuilder<TestFixture::dimension>::create(*empty);
    EXPECT_NO_THROW(repair_polygon_orientations(*empty, *builder));
}
} // namespace
} // namespace quarn
