/*
 * Tests CornersLinesBuilder on a Section through ListBuilder. ListBuilder creates wireframe edges
 * from a list of unique-vertex pairs and treats listed vertices, and every vertex without exactly
 * two edges, as corners. Built creates the section's unique vertices before running build(),
 * because the corner step throws when the model has fewer unique vertices than the wireframe has
 * vertices. The cases cover a loop without a corner, a loop through one corner, a junction of
 * three edges, edge removal with renumbering, and both exceptions.
 */
#include <quarn/conversion/identification/corners_lines_builder.h>

#include <gtest/gtest.h>

#include <quarn/conversion/common/quarn_conversion_exception.h>
#include <quarn/conversion/common/unset_uuid.h>
#include <quarn/model/section.h>
#include <quarn/model/section_builder.h>

namespace quarn {
namespace {
// Fills the wireframe with edges between unique vertices placed at
// (u, u^2); listed vertices are corners, and so is every vertex without
// exactly two edges.
class ListBuilder : public detail::CornersLinesBuilder<Section> {
public:
    ListBuilder(Section& section, std::vector<std::array<index_t, 2>> edges,
                std::vector<index_t> corners)
        : detail::CornersLinesBuilder<Section>(section),
          edges_(std::move(edges)), corners_(std::move(corners)) {}

    // Each unique vertex gets its own point, so repeated edges to a vertex always pass the
    // location check in find_or_create_vertex.
    static Point<2> place(index_t u) {
        return Point<2>({double(u), double(u * u)});
    }

protected:
    void build_wireframe_step() override {
        for (const auto& [a, b] : edges_) {
            // The pair order becomes the direction of a new edge.
            find_or_create_edge({a, b}, {place(a), place(b)});
        }
    }

    bool is_corner(index_t vertex) const override {
        // is_corner receives a wireframe vertex and maps it back to its unique vertex to compare
        // with the list.
        const auto u = support_mesh_vertex_id(vertex);
        return std::find(corners_.begin(), corners_.end(), u) !=
                   corners_.end() ||
               wireframe().edges_around_vertex(vertex).size() != 2;
    }

private:
    std::vector<std::array<index_t, 2>> edges_;
    std::vector<index_t> corners_;
};

struct Built {
    Built(std::vector<std::array<index_t, 2>> edges,
          std::vector<index_t> corners, index_t nb_unique_vertices)
        : builder(section, std::move(edges), std::move(corners)) {
        // Unique vertices must exist before build(), or the corner step throws.
        SectionBuilder{section}.create_unique_vertices(nb_unique_vertices);
        builder.build();
    }

    const Line<2>& only_line() const { return section.lines()[0]; }

    // section is declared before builder, so it is constructed before builder takes a reference to
    // it.
    Section section;
    ListBuilder builder;
};

TEST(CornersLinesBuilder, ClosedLoopWithoutCorner) {
    // Every vertex has two edges and none is listed, so the second pass builds one loop from edge
    // 0, end 0.
    Built built{{{0, 1}, {1, 2}, {2, 3}, {3, 0}}, {}, 4};
    EXPECT_EQ(built.section.nb_corners(), 0u);
    ASSERT_EQ(built.section.nb_lines(), 1u);
    const auto& mesh = built.only_line().mesh();
    EXPECT_EQ(mesh.nb_vertices(), 4u) << "as many vertices as edges";
    EXPECT_EQ(mesh.nb_edges(), 4u);
    EXPECT_EQ(mesh.edge_vertices(3), (std::array<index_t, 2>{3, 0}));
    EXPECT_EQ(built.section.nb_boundaries(built.only_line().id()), 0u);
    // Line vertex k stands for the k-th chain vertex.
    for (index_t k = 0; k < 4; ++k) {
        EXPECT_EQ(
            built.section.unique_vertex({built.only_line().component_id(), k}),
            k);
        // Wireframe vertex k was created for unique vertex k, because the edges are listed in
        // order.
        EXPECT_EQ(built.builder.line_vertex_id(k, built.only_line().id()), k);
        EXPECT_EQ(built.builder.line_edge_id(k), k);
    }
}

TEST(CornersLinesBuilder, LoopThroughOneCorner) {
    // Unique vertex 0 is listed, so the chain starts and ends on it, giving 4 line vertices for 3
    // edges.
    Built built{{{0, 1}, {1, 2}, {2, 0}}, {0}, 3};
    ASSERT_EQ(built.section.nb_corners(), 1u);
    ASSERT_EQ(built.section.nb_lines(), 1u);
    const auto& line = built.only_line();
    EXPECT_EQ(line.mesh().nb_vertices(), 4u);
    EXPECT_EQ(line.mesh().edge_vertices(2), (std::array<index_t, 2>{2, 3}));
    EXPECT_EQ(built.section.unique_vertex({line.component_id(), 0}), 0u);
    EXPECT_EQ(built.section.unique_vertex({line.component_id(), 3}), 0u)
        << "both ends on the corner's unique vertex";
    EXPECT_EQ(built.section.nb_boundaries(line.id()), 1u);
}

TEST(CornersLinesBuilder, EdgeBetweenCornersAndJunction) {
    // 1 has three edges: a corner. 0, 2 and 3 are chain ends: corners.
    Built built{{{0, 1}, {1, 2}, {1, 3}}, {}, 4};
    EXPECT_EQ(built.section.nb_corners(), 4u);
    ASSERT_EQ(built.section.nb_lines(), 3u);
    for (const auto& line : built.section.lines()) {
        EXPECT_EQ(line.mesh().nb_vertices(), 2u);
        // Each line runs from its chain's first vertex to its second, joined by edge 0.
        EXPECT_EQ(line.mesh().edge_vertices(0), (std::array<index_t, 2>{0, 1}));
        EXPECT_EQ(built.section.nb_boundaries(line.id()), 2u);
    }
    EXPECT_EQ(built.builder.wireframe_edge_id({2, 1}),
              built.builder.wireframe_edge_id({1, 2}));
    const auto corner_vertex = built.builder.wireframe_vertex_id(1).value();
    EXPECT_FALSE(built.builder.add_corner(corner_vertex))
        << "a second corner is never made";
    EXPECT_EQ(built.section.nb_corners(), 4u);
    EXPECT_THROW(built.builder.line_vertex_id(0, uuid{}), std::out_of_range);
}

TEST(CornersLinesBuilder, RemoveLineEdgesRenumbersTheEdgeMap) {
    Built built{{{0, 1}, {1, 2}, {1, 3}}, {}, 4};
    // Wireframe edge 0 is {0,1}, the first edge created.
    const auto removed = built.builder.line_uuid(0);
    built.builder.remove_line_edges(removed);
    EXPECT_FALSE(built.builder.wireframe_edge_id({0, 1}).has_value());
    // The two remaining edges shift down to indices 0 and 1.
    EXPECT_EQ(built.builder.wireframe_edge_id({1, 2}), 0u);
    EXPECT_EQ(built.builder.wireframe_edge_id({3, 1}), 1u);
    EXPECT_EQ(built.builder.wireframe().nb_vertices(), 4u);
    // Index 0 now holds the former edge 1 and that edge's line.
    EXPECT_NE(built.builder.line_uuid(0), removed);
}

TEST(CornersLinesBuilder, Failures) {
    Section section;
    // No unique vertex is created, so build() throws after the wireframe step has made vertices 0
    // and 1.
    ListBuilder builder{section, {{0, 1}}, {}};
    try {
        builder.build();
        FAIL() << "no exception";
    } catch (const QuarnConversionModelException& e) {
        EXPECT_STREQ(e.what(), "[CornersLinesBuilder::build_corners] Model "
                               "VertexIdentifier not initialized");
    }
    // Unique vertex 5 gets wireframe vertex 2, the index named in the message below.
    builder.find_or_create_vertex(5, Point<2>({1., 1.}));
    try {
        builder.find_or_create_vertex(5, Point<2>({1., 2.}));
        FAIL() << "no exception";
    } catch (const QuarnConversionModelException& e) {
        EXPECT_EQ(e.kind(), ExceptionKind::INVALID_INPUT);
        EXPECT_EQ(std::any_cast<Point<2>>(e.data()), Point<2>({1., 2.}));
        EXPECT_STREQ(e.what(),
                     "[CornersLinesBuilder::find_or_create_vertex] Different "
                     "location between given point and already created "
                     "vertex, given 1 2, but registered 1 1 on wireframe "
                     "vertex id 2 corresponding to unique_vertex 5");
    }
}
} // namespace
} // namespace quarn
