/*
 * Tests the unique edges inventory on both Section and BRep models. It covers edge numbering in
 * first-met order, the polygon edges of each edge, and distinct polygon counts, where coincident
 * cycles count once. It also covers boundary decisions driven by collections, agreement with a
 * plain quadratic recount, zero-length edges, and the exception for a polygon vertex without a
 * unique vertex. Every test also checks that surfaces_around_unique_edge, which reads the meshes
 * directly, answers as the inventory's surfaces_around does.
 */
#include <quarn/conversion/identification/unique_edges_inventory.h>

#include <algorithm>

#include <gtest/gtest.h>

#include <quarn/basic/testing/expect_exception.h>
#include <quarn/conversion/common/quarn_conversion_exception.h>
#include <quarn/conversion/identification/testing/hand_built_model.h>

namespace quarn {
namespace {
template <typename Model>
class UniqueEdgesInventoryTest : public ::testing::Test {};
using Models = ::testing::Types<Section, BRep>;
TYPED_TEST_SUITE(UniqueEdgesInventoryTest, Models);

using internal::compute_unique_edges_inventory;
using Pair = std::array<index_t, 2>;

// Reading the surroundings of an edge from the meshes must give what the
// inventory gives, in any order, for every edge both ways round, and
// nothing for a pair that is no edge.
template <typename Model>
void expect_surroundings_read_from_meshes(const Model& model) {
    const auto inventory = compute_unique_edges_inventory(model);
    // The mesh reading orders surfaces by vertex registrations, while the inventory orders them as
    // met, so both answers are sorted before comparison.
    const auto sorted = [](internal::SurfacesAroundEdge around) {
        std::sort(around.begin(), around.end());
        return around;
    };
    for (index_t e = 0; e < inventory.nb_edges(); ++e) {
        const auto [low, high] = inventory.edge_vertices(e);
        const auto expected = sorted(inventory.surfaces_around({low, high}));
        EXPECT_EQ(
            sorted(internal::surfaces_around_unique_edge(model, {low, high})),
            expected)
            << "edge " << low << "-" << high;
        // The mesh reading counts polygon edges at the `from` end, so the reversed pair reaches
        // the same edges from the other vertex and must agree.
        EXPECT_EQ(
            sorted(internal::surfaces_around_unique_edge(model, {high, low})),
            expected)
            << "edge " << high << "-" << low;
    }
    // {0, 0} takes the early return for a pair on one vertex; {0, 99} is expected to find no
    // surface.
    for (const auto& pair : {Pair{0, 0}, Pair{0, 99}}) {
        EXPECT_TRUE(internal::surfaces_around_unique_edge(model, pair).empty());
    }
}

TYPED_TEST(UniqueEdgesInventoryTest, EdgesNumberedAsMetWithTheirPolygons) {
    testing::TwoSquares<TypeParam> fixture;
    const auto inventory = compute_unique_edges_inventory(fixture.model);
    // Nine edges in first-met order: the left square's edges, including its diagonal 0-4, then the
    // right square's new ones. Edge 1-4 is met in both squares.
    const std::vector<Pair> expected{{0, 1}, {1, 4}, {0, 4}, {3, 4}, {0, 3},
                                     {1, 2}, {2, 5}, {1, 5}, {4, 5}};
    ASSERT_EQ(inventory.nb_edges(), expected.size());
    for (index_t e = 0; e < expected.size(); ++e) {
        EXPECT_EQ(inventory.edge_vertices(e), expected[e]);
    }
    EXPECT_EQ(inventory.edge_index({4, 1}), 1u);
    // Vertices 0 and 5 share no polygon edge, so they form no unique edge.
    EXPECT_FALSE(inventory.edge_index({0, 5}));

    // Edge 1 is 1-4: local edge 1 of polygon 0 on the left and local edge 2 of polygon 1 on the
    // right.
    const auto shared = inventory.polygon_edges(1);
    ASSERT_EQ(shared.size(), 2u);
    EXPECT_EQ(inventory.surface(shared[0].surface), fixture.left);
    EXPECT_EQ(shared[0].polygon_edge, (PolygonEdge{0, 1}));
    EXPECT_EQ(inventory.surface(shared[1].surface), fixture.right);
    EXPECT_EQ(shared[1].polygon_edge, (PolygonEdge{1, 2}));
    EXPECT_EQ(inventory.nb_polygons(1), 2u);
    EXPECT_EQ(
        inventory.surfaces_around({1, 4}),
        (internal::SurfacesAroundEdge{{fixture.left, 1}, {fixture.right, 1}}));
    // The diagonal is counted twice for one surface, once for each of its polygons on either side.
    EXPECT_EQ(inventory.surfaces_around({0, 4}),
              (internal::SurfacesAroundEdge{{fixture.left, 2}}))
        << "the diagonal has the left square on both sides";
    EXPECT_TRUE(inventory.surfaces_around({0, 5}).empty());
    EXPECT_TRUE(
        internal::surfaces_around_unique_edge(fixture.model, {0, 5}).empty());
    // Nine edges exist, so index 9 is the first unknown one and check() throws.
    EXPECT_THROW(inventory.nb_polygons(9), std::out_of_range);
    expect_surroundings_read_from_meshes(fixture.model);
}

TYPED_TEST(UniqueEdgesInventoryTest, BoundaryEdges) {
    // `surfaces` lists, per surface, its polygons as vertex lists. An edge is a boundary unless
    // exactly two distinct polygons meet there and every surface on it is in the same collections.
    struct Case {
        const char* title;
        std::vector<std::vector<std::vector<index_t>>> surfaces;
        // Index of a surface put in one more collection, if any.
        std::optional<index_t> collected;
        Pair edge;
        index_t nb_polygons;
        bool boundary;
    };
    const std::vector<Case> cases{
        {"two surfaces of the same collections across an edge",
         {{{0, 1, 2}}, {{0, 3, 1}}},
         {},
         {0, 1},
         2,
         false},
        {"one of them in one more collection",
         {{{0, 1, 2}}, {{0, 3, 1}}},
         1,
         {0, 1},
         2,
         true},
        {"a border edge", {{{0, 1, 2}}}, {}, {1, 2}, 1, true},
        {"three polygons",
         {{{0, 1, 2}, {0, 3, 1}}, {{0, 1, 4}}},
         {},
         {0, 1},
         3,
         true},
        {"coincident polygons of two surfaces and one more",
         {{{0, 1, 2}, {0, 3, 1}}, {{2, 1, 0}}},
         {},
         {0, 1},
         2,
         false},
        {"the same with the coincident surface in one more collection",
         {{{0, 1, 2}, {0, 3, 1}}, {{2, 1, 0}}},
         1,
         {0, 1},
         2,
         true},
        {"two quads on the same vertices in different cyclic orders",
         {{{0, 1, 2, 3}}, {{1, 0, 2, 3}}},
         {},
         {0, 1},
         2,
         false},
        {"two quads on the same cycle, reversed and rotated",
         {{{0, 1, 2, 3}}, {{2, 1, 0, 3}}},
         {},
         {0, 1},
         1,
         true},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.title);
        // `TypeParam` is Section or BRep, so each case runs once per model type.
        testing::HandBuiltModel<TypeParam> fixture{5};
        std::vector<uuid> surfaces;
        for (const auto& polygons : test.surfaces) {
            surfaces.push_back(fixture.add_surface_on(polygons));
        }
        auto& model = fixture.model;
        auto& builder = fixture.builder;
        const auto& shared =
            model.surface_collection(builder.add_surface_collection());
        // Every surface joins one shared collection, so collection counts match unless `collected`
        // adds one.
        for (const auto& surface : surfaces) {
            builder.add_surface_in_surface_collection(model.surface(surface),
                                                      shared);
        }
        if (test.collected) {
            builder.add_surface_in_surface_collection(
                model.surface(surfaces[*test.collected]),
                model.surface_collection(builder.add_surface_collection()));
        }
        const auto inventory = compute_unique_edges_inventory(model);
        // value() throws if the pair forms no edge, which fails the case.
        const auto edge = inventory.edge_index(test.edge).value();
        EXPECT_EQ(inventory.nb_polygons(edge), test.nb_polygons);
        // The model itself is passed as the Relationships whose collections are read.
        EXPECT_EQ(inventory.is_boundary_edge(edge, model), test.boundary);
        expect_surroundings_read_from_meshes(model);
    }
}

// The inventory of a model, worked out the plain way: every polygon edge
// in walk order, unique edges numbered as met.
template <typename Model>
struct PlainInventory {
    // A reference built by a linear search per polygon edge, quadratic but easy to trust.
    explicit PlainInventory(const Model& model) {
        index_t surface_index = 0;
        for (const auto& surface : model.surfaces()) {
            const auto& mesh = surface.mesh();
            for (index_t p = 0; p < mesh.nb_polygons(); ++p) {
                const auto size = mesh.nb_polygon_vertices(p);
                for (local_index_t e = 0; e < size; ++e) {
                    const auto ends = mesh.polygon_edge_vertices({p, e});
                    const auto from =
                        model.unique_vertex({surface.component_id(), ends[0]});
                    const auto to =
                        model.unique_vertex({surface.component_id(), ends[1]});
                    // Zero-length polygon edges are skipped, as the inventory does.
                    if (from == to) {
                        continue;
                    }
                    const Pair pair{std::min(from, to), std::max(from, to)};
                    auto it = std::find(edges.begin(), edges.end(), pair);
                    if (it == edges.end()) {
                        edges.push_back(pair);
                        polygon_edges.emplace_back();
                        it = edges.end() - 1;
                    }
                    polygon_edges[it - edges.begin()].push_back(
                        {surface_index, {p, e}});
                }
            }
            // Every surface takes an index, even one without polygons, matching the inventory's
            // surface list.
            ++surface_index;
        }
    }

    std::vector<Pair> edges;
    std::vector<std::vector<internal::InventoryPolygonEdge>> polygon_edges;
};

TYPED_TEST(UniqueEdgesInventoryTest, SameAsWorkedOutPlainly) {
    testing::HandBuiltModel<TypeParam> fixture{9};
    // Triangles, quads and a pentagon over three surfaces, one of them
    // without polygons; a quad going twice along edges 0-1 and 0-2 (its
    // vertices 0 and 2 share unique vertex 0); a triangle with a zero
    // length edge; a quad coincident with one of another surface.
    fixture.add_surface_on({{0, 1, 4}, {1, 2, 5, 4}, {4, 5, 8, 7, 3}});
    fixture.add_surface({}, {});
    // The first list gives the unique vertex of each surface vertex. The quad maps to 0, 1, 0, 2,
    // which runs twice along 0-1 and 0-2. The triangle maps to 6, 6, 3 and has the zero-length
    // edge 6-6.
    fixture.add_surface({0, 1, 0, 2, 6, 6, 3}, {{0, 1, 2, 3}, {4, 5, 6}});
    // The quad (4, 5, 2, 1) is (1, 2, 5, 4) of the first surface reversed, so the two are
    // coincident.
    fixture.add_surface_on({{4, 5, 2, 1}, {7, 8, 6}});
    const auto& model = fixture.model;
    const PlainInventory<TypeParam> expected{model};
    const auto inventory = compute_unique_edges_inventory(model);
    ASSERT_EQ(inventory.nb_edges(), expected.edges.size());
    for (index_t e = 0; e < inventory.nb_edges(); ++e) {
        const auto [low, high] = expected.edges[e];
        SCOPED_TRACE(::testing::Message() << "edge " << low << "-" << high);
        EXPECT_EQ(inventory.edge_vertices(e), expected.edges[e]);
        EXPECT_EQ(inventory.edge_index({high, low}), e);
        const auto polygon_edges = inventory.polygon_edges(e);
        EXPECT_EQ(std::vector<internal::InventoryPolygonEdge>(
                      polygon_edges.begin(), polygon_edges.end()),
                  expected.polygon_edges[e]);
    }
    const auto repeated = inventory.edge_index({0, 1}).value();
    // Edge 0-1 lies once on the triangle (0, 1, 4) and twice on the repeated quad, giving 3
    // polygon edges but only 2 distinct polygons.
    EXPECT_EQ(inventory.polygon_edges(repeated).size(), 3u);
    EXPECT_EQ(inventory.nb_polygons(repeated), 2u);
    // Edge 4-5 lies on the pentagon and on both coincident quads, which count as one polygon.
    EXPECT_EQ(inventory.nb_polygons(inventory.edge_index({4, 5}).value()), 2u)
        << "the coincident quads count once";
    EXPECT_FALSE(inventory.edge_index({0, 8}));
    EXPECT_FALSE(inventory.edge_index({6, 6}));
    // nb_edges() is the first out-of-range index.
    EXPECT_THROW(inventory.edge_vertices(inventory.nb_edges()),
                 std::out_of_range);
    expect_surroundings_read_from_meshes(model);
}

TYPED_TEST(UniqueEdgesInventoryTest, ZeroLengthEdgesAndMissingVertices) {
    testing::HandBuiltModel<TypeParam> fixture{4};
    // A quad whose vertices 1 and 2 both lie on unique vertex 1.
    fixture.add_surface({0, 1, 1, 2}, {{0, 1, 2, 3}});
    const auto inventory = compute_unique_edges_inventory(fixture.model);
    // The quad maps to 0, 1, 1, 2, giving edges 0-1, 1-2 and 2-0. The 1-1 polygon edge forms no
    // unique edge.
    EXPECT_EQ(inventory.nb_edges(), 3u);
    EXPECT_FALSE(inventory.edge_index({1, 1}));
    expect_surroundings_read_from_meshes(fixture.model);

    const auto& surface =
        fixture.model.surface(fixture.add_surface_on({{0, 1, 3}}));
    // Unsetting vertex 2's unique vertex leaves a polygon slot without one, so the inventory must
    // throw the missing-vertex exception.
    fixture.builder.unset_unique_vertex({surface.component_id(), 2});
    testing::expect_invalid_input<QuarnConversionModelException>(
        [&fixture] { compute_unique_edges_inventory(fixture.model); },
        "[CornersLinesIdentifier::unique_edges_inventory] Missing unique "
        "vertex for surface");
}
} // namespace
} // namespace quarn
