#include <quarn/mesh/edged_curve.h>

#include <gtest/gtest.h>

#include <quarn/basic/openquarn_exception.h>

#include <quarn/mesh/edged_curve_builder.h>

namespace quarn {
namespace {
TEST(EdgedCurve, PointCopiedFromTheSameCurve) {
    auto curve = EdgedCurve<2>::create();
    auto builder = EdgedCurveBuilder<2>::create(*curve);
    builder->create_point(Point<2>({1., 2.}));
    // Each creation may move the storage the given point lives in.
    for (index_t v = 1; v < 40; ++v) {
        builder->create_point(curve->point(v - 1));
    }
    EXPECT_EQ(curve->point(39), Point<2>({1., 2.}));
}

TEST(EdgedCurve, GeometryAndVertexDeletion) {
    auto curve = EdgedCurve<3>::create();
    EXPECT_EQ(curve->impl_name(), MeshImpl{"OpenQuarnEdgedCurve3D"});
    auto builder = EdgedCurveBuilder<3>::create(*curve);
    builder->create_point(Point<3>({0., 0., 0.}));
    builder->create_point(Point<3>({9., 9., 9.})); // left isolated
    builder->create_point(Point<3>({2., 0., 0.}));
    // A rounding step from vertex 2: no length at all.
    builder->create_point(Point<3>({2., 0., 1e-15}));
    builder->create_edge(0, 2);
    builder->create_edge(2, 3);
    EXPECT_EQ(curve->edge_barycenter(0), Point<3>({1., 0., 0.}));
    EXPECT_DOUBLE_EQ(curve->edge_length(0), 2.);
    EXPECT_FALSE(curve->is_edge_degenerated(0));
    EXPECT_TRUE(curve->is_edge_degenerated(1));

    const auto old2new = builder->delete_isolated_vertices();
    EXPECT_EQ(old2new, (std::vector<index_t>{0, NO_ID, 1, 2}));
    EXPECT_EQ(curve->point(1), Point<3>({2., 0., 0.}));
    EXPECT_EQ(curve->edge_vertices(1), (std::array<index_t, 2>{1, 2}));

    // A graph builder made from the curve edits the same curve.
    auto as_graph = GraphBuilder::create(*curve);
    as_graph->create_edge(2, 0);
    auto copy = curve->clone();
    EXPECT_EQ(copy->nb_edges(), 3u);
    EXPECT_EQ(copy->edge_vertices(2), (std::array<index_t, 2>{2, 0}));
    EXPECT_EQ(copy->point(2), curve->point(2));
}
} // namespace
} // namespace quarn
