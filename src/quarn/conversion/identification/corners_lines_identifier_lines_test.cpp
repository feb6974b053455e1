// Line cutting, gluing, closing and fusing by CornersLinesIdentifier, on
// hand-built lines of unique vertices.
#include <quarn/conversion/identification/corners_lines_identifier.h>

#include <gtest/gtest.h>

#include <quarn/basic/log_capture.h>
#include <quarn/conversion/identification/testing/hand_built_model.h>
#include <quarn/conversion/testing/mapping_contract.h>

namespace quarn {
namespace {
// Empty typed fixture: every TYPED_TEST below runs once with Section and once with BRep.
template <typename Model>
class LinesIdentification : public ::testing::Test {};
using Models = ::testing::Types<Section, BRep>;
TYPED_TEST_SUITE(LinesIdentification, Models);

using testing::LineShape;
using Edges = std::vector<std::array<index_t, 2>>;

// A line given by the unique vertices of its mesh vertices and its edges.
struct LineInput {
    // uniques[k] is the unique vertex of mesh vertex k; one unique vertex may appear twice, as in
    // {0, 1, 2, 1}.
    std::vector<index_t> uniques;
    Edges edges;
    std::string name;
};

// A line with explicit edges, used for vertices that no edge touches or for several pieces in one
// mesh.
LineInput mesh(std::vector<index_t> uniques, Edges edges) {
    return {std::move(uniques), std::move(edges), {}};
}

// Edges link consecutive vertices, and closed adds the edge from the last vertex back to 0, so {0,
// 1, 2, 3} closed gives {0,1}, {1,2}, {2,3}, {3,0}.
LineInput chain(std::vector<index_t> uniques, bool closed = false,
                std::string name = {}) {
    Edges edges;
    // Writing k + 1 < size keeps an empty or one-vertex list without edges instead of underflowing
    // size - 1.
    for (index_t k = 0; k + 1 < uniques.size(); ++k) {
        edges.push_back({k, k + 1});
    }
    if (closed) {
        edges.push_back({index_t(uniques.size() - 1), 0});
    }
    return {std::move(uniques), std::move(edges), std::move(name)};
}

struct Case {
    const char* title;
    std::vector<LineInput> lines;
    // Unique vertices of the initial corners.
    std::vector<index_t> corners;
    // Polygons of one surface, on unique vertices (none when empty).
    std::vector<std::vector<index_t>> surface;
    std::vector<LineShape> expected;
    // Vertex of the first line and the number of vertices it maps to now
    // (0: no entry, it is itself).
    std::vector<std::pair<index_t, std::size_t>> first_line_vertices;
    // Names of the final lines, sorted.
    std::vector<std::string> names;
};

// Runs the identification of every case and checks the resulting lines,
// the mapping contract and the listed vertex mappings.
template <typename Model>
void run(const std::vector<Case>& cases, bool regroup_components) {
    for (const auto& test : cases) {
        SCOPED_TRACE(test.title);
        // Twenty unique vertices cover every index the cases use, the highest being 12.
        testing::HandBuiltModel<Model> fixture{20};
        auto& model = fixture.model;
        std::vector<uuid> lines;
        for (const auto& line : test.lines) {
            lines.push_back(
                fixture.add_line(line.uniques, line.edges, line.name));
        }
        std::vector<uuid> corners;
        for (const auto u : test.corners) {
            corners.push_back(fixture.add_corner(u));
        }
        if (!test.surface.empty()) {
            fixture.add_surface_on(test.surface);
        }
        // Taken before the identifier exists, so the mapping contract compares against the
        // untouched model.
        const auto snapshot = testing::snapshot_model(model);
        internal::CornersLinesIdentifier<Model> identifier{model,
                                                           regroup_components};
        // Stored up front, so identify_corners_and_lines does not build it itself.
        identifier.build_unique_edges_inventory();
        identifier.identify_corners_and_lines(corners, lines);

        EXPECT_EQ(fixture.line_shapes(), test.expected);
        const auto& mapping = identifier.mappings().mesh_vertices.lines;
        for (const auto& [vertex, nb_outputs] : test.first_line_vertices) {
            const MeshVertex input{lines.front(), vertex};
            // A vertex without an entry counts as 0. In the first cut case, vertex 1, on the
            // cutting corner, maps to 2 vertices (one per piece), and vertex 0 maps to 1.
            EXPECT_EQ(mapping.has_mapping_input(input)
                          ? mapping.in2out(input).size()
                          : 0u,
                      nb_outputs)
                << "vertex " << vertex;
        }
        // A vertex maps only to vertices on its own unique vertex.
        for (const auto& [input, outputs] : mapping.in2out_map()) {
            // The index of the input component in `lines` selects its LineInput, whose uniques
            // give the unique vertex every output must share.
            const auto u = test.lines[std::find(lines.begin(), lines.end(),
                                                input.component_id) -
                                      lines.begin()]
                               .uniques[input.vertex];
            for (const auto& output : outputs) {
                EXPECT_EQ(
                    fixture.line_unique(output.component_id, output.vertex), u);
            }
        }
        // Names are checked only for cases that list them; unnamed lines count as empty strings.
        if (!test.names.empty()) {
            std::vector<std::string> names;
            for (const auto& line : model.lines()) {
                names.emplace_back(line.name().value_or(""));
            }
            std::sort(names.begin(), names.end());
            EXPECT_EQ(names, test.names);
        }
        testing::expect_step_mapping_contract(snapshot, model,
                                              identifier.mappings());
    }
}

// Borders are kept here, so each open end of a line gets a corner; that is why the open line with
// no initial corner keeps its identity and vertex 1 has no mapping entry.
TYPED_TEST(LinesIdentification, CutAtCorners) {
    // In the loop with two corners, vertices 0 and 2 sit on both new lines and map to 2 vertices
    // each, while vertex 1 maps to 1. In the loop beside a cut part, the loop on vertices 3, 4 and
    // 5 stays one line and vertex 4 maps to a single vertex.
    const std::vector<Case> cases{
        {"a curve cut by a corner in its middle",
         {chain({0, 1, 2}, false, "l")},
         {1},
         {},
         {{{{0, 1}}, 2, 2, 0}, {{{1, 2}}, 2, 2, 0}},
         {{1, 2}, {0, 1}},
         {"l", "l"}},
        {"an open line between two corners is kept",
         {chain({0, 1, 2})},
         {},
         {},
         {{{{0, 1}, {1, 2}}, 3, 2, 0}},
         {{1, 0}},
         {}},
        {"a closed loop with one corner is opened there",
         {chain({0, 1, 2, 3}, true)},
         {0},
         {},
         {{{{0, 1}, {0, 3}, {1, 2}, {2, 3}}, 5, 0, 1}},
         {{0, 2}, {1, 0}},
         {}},
        {"a closed loop with two corners",
         {chain({0, 1, 2, 3}, true)},
         {0, 2},
         {},
         {{{{0, 1}, {1, 2}}, 3, 2, 0}, {{{0, 3}, {2, 3}}, 3, 2, 0}},
         {{0, 2}, {2, 2}, {1, 1}},
         {}},
        {"unused curve vertices and a line without edges",
         {mesh({0, 1, 2, 1}, {{0, 1}, {1, 2}}), mesh({4, 5, 9}, {{0, 1}}),
          mesh({6}, {})},
         {1},
         {},
         {{{}, 1, 0, 0},
          {{{0, 1}}, 2, 2, 0},
          {{{1, 2}}, 2, 2, 0},
          {{{4, 5}}, 3, 2, 0}},
         {{3, 1}},
         {}},
        {"a loop beside a cut part in one mesh",
         {mesh({0, 1, 2, 3, 4, 5}, {{0, 1}, {1, 2}, {3, 4}, {4, 5}, {5, 3}})},
         {1},
         {},
         {{{{0, 1}}, 2, 2, 0},
          {{{1, 2}}, 2, 2, 0},
          {{{3, 4}, {3, 5}, {4, 5}}, 3, 0, 0}},
         {{4, 1}},
         {}},
    };
    run<TypeParam>(cases, false);
}

// A vertex no edge uses, on a unique vertex no new line has, goes with
// the cut line: the record says it is deleted.
TYPED_TEST(LinesIdentification, UnusedVertexWithoutCounterpartIsDeleted) {
    // Mesh vertex 3 of the line, on unique vertex 7, belongs to no edge; the corner on unique
    // vertex 1 cuts the line into pieces that do not reach 7.
    testing::HandBuiltModel<TypeParam> fixture{20};
    auto& model = fixture.model;
    const auto line = fixture.add_line({0, 1, 2, 7}, {{0, 1}, {1, 2}}, "");
    const std::vector<uuid> lines{line};
    const std::vector<uuid> corners{fixture.add_corner(1)};
    const auto snapshot = testing::snapshot_model(model);
    internal::CornersLinesIdentifier<TypeParam> identifier{model, false};
    identifier.build_unique_edges_inventory();
    // Installed before the run so that the warning logged during the cut is caught.
    LogCapture capture;
    identifier.identify_corners_and_lines(corners, lines);

    // Vertex 3 is recorded as deleted rather than mapped, since no output vertex lies on unique
    // vertex 7.
    EXPECT_TRUE(identifier.mappings().mesh_vertices.lines.is_deleted(
        MeshVertex{line, 3}));
    EXPECT_TRUE(capture.contains(Logger::Level::warn,
                                 "has no edge and no counterpart in the new "
                                 "lines: it is deleted"));
    testing::expect_step_mapping_contract(snapshot, model,
                                          identifier.mappings());
}

TYPED_TEST(LinesIdentification, GlueCloseAndFuse) {
    // In the free line over a surface vertex, neither line edge lies on the surface, yet the fan
    // has a mesh vertex on unique vertex 7, so should_be_corner puts a corner there and the line
    // is cut; the fan border 9-10-11-12 becomes a line of its own. The duplicates d1 and d2 run
    // over the same unique vertices in opposite order and fuse into one line named d1_d2, as a and
    // b glue into a_b.
    const std::vector<Case> cases{
        {"lines glued through a vertex that is no corner",
         {chain({0, 1}, false, "a"), chain({1, 2}, false, "b")},
         {0, 2},
         {},
         {{{{0, 1}, {1, 2}}, 3, 2, 0}},
         {{1, 1}},
         {"a_b"}},
        {"three lines in a loop without corner",
         {chain({0, 1}), chain({1, 2}), chain({2, 0})},
         {},
         {},
         {{{{0, 1}, {0, 2}, {1, 2}}, 3, 0, 0}},
         {},
         {}},
        {"a line closing on itself is welded",
         {chain({0, 1, 2, 0})},
         {},
         {},
         {{{{0, 1}, {0, 2}, {1, 2}}, 3, 0, 0}},
         {{3, 1}, {2, 0}},
         {}},
        {"duplicated loops through one corner are fused",
         {chain({0, 1, 2, 0}, false, "d1"), chain({0, 2, 1, 0}, false, "d2")},
         {0},
         {},
         {{{{0, 1}, {0, 2}, {1, 2}}, 4, 0, 1}},
         {{0, 2}, {3, 2}},
         {"d1_d2"}},
        {"a free line over a surface vertex is cut there",
         {chain({6, 7, 8})},
         {},
         {{7, 9, 10}, {7, 10, 11}, {7, 11, 12}, {7, 12, 9}},
         {{{{6, 7}}, 2, 2, 0},
          {{{7, 8}}, 2, 2, 0},
          {{{9, 10}, {9, 12}, {10, 11}, {11, 12}}, 4, 0, 0}},
         {{1, 2}},
         {}},
    };
    // True: regroup mode, where lines that no corner separates are glued.
    run<TypeParam>(cases, true);
}
} // namespace
} // namespace quarn
