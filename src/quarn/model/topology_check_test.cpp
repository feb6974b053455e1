/*
 * Drives check_topology over two small hand-built models, a two-triangle unit square as a Section
 * and a tetrahedron as a BRep. Each case edits a fresh copy of the model so that it carries one
 * kind of violation. The test then runs the check and compares the set of violation kinds found
 * with the expected set, printing every message when they differ. The tolerance test works
 * differently: it reuses one scaled square, moves one corner vertex by amounts on either side of
 * the default tolerance, then widens the tolerance through the options.
 */
#include <quarn/model/topology_check.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <quarn/mesh/edged_curve_builder.h>
#include <quarn/mesh/point_set_builder.h>
#include <quarn/model/brep.h>
#include <quarn/model/brep_builder.h>
#include <quarn/model/section.h>
#include <quarn/model/section_builder.h>
#include <quarn/model/testing/model_fixtures.h>

namespace quarn {
namespace {
using Kind = TopologyViolationKind;
using Kinds = std::set<Kind>;

// Reduces the violations to their distinct kinds, so a case does not care how many entries a kind
// yields or in what order they come.
std::set<Kind> kinds_of(const std::vector<TopologyViolation>& violations) {
    std::set<Kind> kinds;
    for (const auto& violation : violations) {
        kinds.insert(violation.kind);
    }
    return kinds;
}

// Joins the messages one per line; they are streamed after a failed expectation so the report
// shows what the check said.
std::string listed(const std::vector<TopologyViolation>& violations) {
    std::string text;
    for (const auto& violation : violations) {
        text += violation.message + "\n";
    }
    return text;
}

// A unit square of two triangles, its four sides as lines between four
// corners, everything related as a conversion would make it. The edits of
// a case change it before the check.
struct Square {
    Section model;
    SectionBuilder builder{model};
    // Corner k sits at point k, so corners and sides are addressed by these indices: side k runs
    // from point k to point (k + 1) % 4.
    std::vector<Point<2>> points{Point<2>{{0., 0.}}, Point<2>{{1., 0.}},
                                 Point<2>{{1., 1.}}, Point<2>{{0., 1.}}};
    std::vector<uuid> corners;
    // Holds the lines that bound the surface, in the order bound() was called; with sides,
    // lines[0] is side 0-1 and lines[1] is side 1-2.
    std::vector<uuid> lines;
    uuid surface;

    // Points are scaled before anything is created from them, so the unique vertices, the surface
    // and the corners all sit at the scaled positions. The triangles {0,1,2} and {0,2,3} share the
    // diagonal 0-2, the only inner edge. Passing with_sides false leaves the border for a case to
    // cover.
    explicit Square(bool with_sides = true, double scale = 1.) {
        for (auto& point : points) {
            point = point * scale;
        }
        testing::create_unique_vertices<Section>(builder, points);
        surface = testing::add_surface<Section>(model, builder, points,
                                                {{0, 1, 2}, {0, 2, 3}});
        for (index_t k = 0; k < 4; ++k) {
            corners.push_back(
                testing::add_corner<Section>(model, builder, points, k));
        }
        if (with_sides) {
            for (index_t k = 0; k < 4; ++k) {
                add_side(k, (k + 1) % 4);
            }
        }
    }

    // A line from corner a to corner b bounding the surface.
    uuid add_side(index_t a, index_t b) {
        const auto id =
            testing::add_line<Section>(model, builder, points, {a, b});
        bound(id, {a, b});
        return id;
    }

    // A line from corner a to corner b inside the surface.
    void add_internal_line(index_t a, index_t b) {
        const auto id =
            testing::add_line<Section>(model, builder, points, {a, b});
        // Unlike add_side, the line joins the surface's internal relation and is not pushed to
        // lines; its corners still bound the line itself.
        builder.add_line_surface_internal_relationship(model.line(id),
                                                       model.surface(surface));
        for (const auto at : {a, b}) {
            builder.add_corner_line_boundary_relationship(
                model.corner(corners[at]), model.line(id));
        }
    }

    // Makes the corners at the given point indices boundary corners of the line, then makes the
    // line bound the surface; an empty list leaves the line with no corner, as a closed loop
    // needs.
    void bound(const uuid& line, const std::vector<index_t>& corner_at) {
        for (const auto at : corner_at) {
            builder.add_corner_line_boundary_relationship(
                model.corner(corners[at]), model.line(line));
        }
        builder.add_line_surface_boundary_relationship(model.line(line),
                                                       model.surface(surface));
        lines.push_back(line);
    }
};

// One Section case: an edit applied to a fresh Square and the set of kinds it must produce;
// with_sides false starts from a square with no sides.
struct SectionCase {
    std::string name;
    std::function<void(Square&)> edit;
    Kinds expected;
    bool with_sides{true};
};

TEST(CheckTopology, FindsEachFaultOfASection) {
    const std::vector<SectionCase> cases{
        {"sound square", [](Square&) {}, {}},
        {"one loop line around the square, no corner",
         [](Square& square) {
             // Four vertices tied to the unique vertices of the square's points, with edges
             // closing 3 back to 0, make one loop over the whole border; with no corner it is
             // expected to be sound.
             const auto id = square.builder.add_line();
             auto mesh = square.builder.line_mesh_builder(id);
             const auto component = square.model.line(id).component_id();
             for (index_t k = 0; k < 4; ++k) {
                 mesh->create_point(square.points[k]);
                 square.builder.set_unique_vertex({component, k}, k);
             }
             for (index_t k = 0; k < 4; ++k) {
                 mesh->create_edge(k, (k + 1) % 4);
             }
             square.bound(id, {});
             // The corners relate to nothing: free corners are sound.
         },
         {},
         false},
        {"a closed chain whose ends meet without corner",
         [](Square& square) {
             // The chain returns to point 0 and is bound with no corner; the expected result is
             // line_not_one_piece, not a sound loop.
             square.bound(
                 testing::add_line<Section>(square.model, square.builder,
                                            square.points, {0, 1, 2, 3, 0}),
                 {});
         },
         {Kind::line_not_one_piece},
         false},
        {"a line of two disjoint pieces",
         [](Square& square) {
             const auto id = square.builder.add_line();
             auto mesh = square.builder.line_mesh_builder(id);
             const auto component = square.model.line(id).component_id();
             for (index_t k = 0; k < 4; ++k) {
                 mesh->create_point(square.points[k]);
                 square.builder.set_unique_vertex({component, k}, k);
             }
             // Edges 0-1 and 2-3 leave the line in two pieces; the sides 1-2 and 3-0 added next
             // keep the border covered, so no other kind appears.
             mesh->create_edge(0, 1);
             mesh->create_edge(2, 3);
             square.bound(id, {0, 1, 2, 3});
             square.add_side(1, 2);
             square.add_side(3, 0);
         },
         {Kind::line_not_one_piece},
         false},
        {"a line without edge",
         [](Square& square) {
             // A single index gives a line with no edge; the four sides still cover the border, so
             // only this line is reported.
             square.bound(testing::add_line<Section>(
                              square.model, square.builder, square.points, {0}),
                          {});
         },
         {Kind::line_not_one_piece}},
        {"a boundary corner off the line's ends",
         [](Square& square) {
             // Corner 2 at (1,1) is not an end of lines[0], the side from (0,0) to (1,0).
             square.builder.add_corner_line_boundary_relationship(
                 square.model.corner(square.corners[2]),
                 square.model.line(square.lines[0]));
         },
         {Kind::misplaced_corner}},
        {"an internal corner off the line",
         [](Square& square) {
             // Corner 3 at (0,1) is on no vertex of lines[0], the side from (0,0) to (1,0).
             square.builder.add_corner_line_internal_relationship(
                 square.model.corner(square.corners[3]),
                 square.model.line(square.lines[0]));
         },
         {Kind::misplaced_corner}},
        {"a boundary line across the surface",
         [](Square& square) { square.add_side(0, 2); },
         {Kind::line_edge_off_surface}},
        {"an internal line along an inner edge",
         [](Square& square) { square.add_internal_line(0, 2); },
         {}},
        {"an internal line across no edge of the surface",
         [](Square& square) { square.add_internal_line(1, 3); },
         {Kind::line_edge_off_surface}},
        {"a border edge on no line",
         [](Square& square) {
             // Removing side 1-2 leaves the border edge from (1,0) to (1,1) on no line; the other
             // three sides still bound the surface.
             square.builder.remove_line(square.model.line(square.lines[1]));
         },
         {Kind::uncovered_surface_border}},
        {"the two triangles not adjacent",
         [](Square& square) {
             // Clears each set adjacency of both triangles. The shared diagonal then becomes a
             // border edge of each triangle, which splits the surface and lies on no line, hence
             // two kinds.
             const auto& mesh = square.model.surface(square.surface).mesh();
             auto builder = square.builder.surface_mesh_builder(square.surface);
             for (index_t p = 0; p < 2; ++p) {
                 for (local_index_t e = 0; e < 3; ++e) {
                     if (mesh.polygon_adjacent({p, e})) {
                         builder->unset_polygon_adjacent({p, e});
                     }
                 }
             }
         },
         {Kind::surface_not_one_piece, Kind::uncovered_surface_border}},
        {"a corner vertex moved away from its unique vertex",
         [](Square& square) {
             // Moves the corner from (1,0) to (1.1,0), a tenth of the unit side, far beyond the
             // default tolerance from the other vertices of its unique vertex.
             square.builder.corner_mesh_builder(square.corners[1])
                 ->set_point(0, Point<2>{{1.1, 0.}});
         },
         {Kind::unique_vertex}},
        {"a surface vertex without unique vertex",
         [](Square& square) {
             // Detaches surface vertex 3 from its unique vertex; every relation stays as built.
             square.builder.unset_unique_vertex(
                 {square.model.surface(square.surface).component_id(), 3});
         },
         {Kind::unique_vertex}},
    };
    for (const auto& c : cases) {
        // Each case gets its own Square, so edits never carry over between cases.
        SCOPED_TRACE(c.name);
        Square square{c.with_sides};
        c.edit(square);
        const auto violations = check_topology(square.model);
        EXPECT_EQ(kinds_of(violations), c.expected) << listed(violations);
        for (const auto& violation : violations) {
            // rfind from position 0 matches only at the start, so this checks that every message
            // begins with the prefix.
            EXPECT_EQ(violation.message.rfind("[check_topology] ", 0), 0u);
        }
    }
}

// Whether two vertices of one unique vertex agree depends on the model's
// size, or on the tolerance given.
TEST(CheckTopology, TheToleranceFollowsTheModelSize) {
    // Spans nine orders of magnitude to show that the default tolerance follows the bounding box
    // instead of being absolute.
    for (const double scale : {1e-3, 1., 1e6}) {
        SCOPED_TRACE(scale);
        Square scaled{true, scale};
        // The same model is edited twice below; the second set_point replaces the first move.
        const auto& model = scaled.model;
        EXPECT_TRUE(check_topology(model).empty());
        // Half a millionth of the side apart: within the default tolerance.
        scaled.builder.corner_mesh_builder(scaled.corners[1])
            ->set_point(0, Point<2>{{scale * (1. + 0.5e-6), 0.}});
        EXPECT_TRUE(check_topology(model).empty());
        // A thousandth apart: beyond it, unless the caller allows more.
        scaled.builder.corner_mesh_builder(scaled.corners[1])
            ->set_point(0, Point<2>{{scale * 1.001, 0.}});
        EXPECT_EQ(kinds_of(check_topology(model)), Kinds{Kind::unique_vertex});
        // A tolerance of a hundredth of the side is ten times the offset of a thousandth, so the
        // same model passes.
        EXPECT_TRUE(check_topology(model, {scale * 0.01}).empty());
    }
}

// A tetrahedron: four triangular surfaces, six lines, four corners and a
// block bounded by the surfaces, with a tetrahedral block mesh.
struct Tetrahedron {
    BRep model;
    BRepBuilder builder{model};
    // Points 0-3 are the tetrahedron's vertices. Point 4 at (0.2,0.2,0.2) has coordinates summing
    // to 0.6 < 1, so it lies inside; point 5 at (5,5,5) lies outside. Points 4 and 5 only serve
    // internal corners.
    std::vector<Point<3>> points{
        Point<3>{{0., 0., 0.}},    Point<3>{{1., 0., 0.}},
        Point<3>{{0., 1., 0.}},    Point<3>{{0., 0., 1.}},
        Point<3>{{0.2, 0.2, 0.2}}, Point<3>{{5., 5., 5.}}};
    std::vector<uuid> surfaces;
    uuid block;

    Tetrahedron() {
        testing::create_unique_vertices<BRep>(builder, points);
        std::vector<uuid> corners;
        for (index_t k = 0; k < 4; ++k) {
            corners.push_back(
                testing::add_corner<BRep>(model, builder, points, k));
        }
        // Each face lists three of the four vertices; the face opposite vertex k leaves out k.
        const std::vector<std::vector<index_t>> faces{
            {0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
        for (const auto& face : faces) {
            surfaces.push_back(
                testing::add_surface<BRep>(model, builder, points, {face}));
        }
        // Each of the six vertex pairs gets a line bounded by its two corners and bounding exactly
        // the two faces that contain both ends, so every border edge of a face lies on a line.
        for (index_t a = 0; a < 4; ++a) {
            for (index_t b = a + 1; b < 4; ++b) {
                const auto line =
                    testing::add_line<BRep>(model, builder, points, {a, b});
                for (const auto at : {a, b}) {
                    builder.add_corner_line_boundary_relationship(
                        model.corner(corners[at]), model.line(line));
                }
                for (index_t f = 0; f < 4; ++f) {
                    const auto& face = faces[f];
                    if (std::count(face.begin(), face.end(), a) > 0 &&
                        std::count(face.begin(), face.end(), b) > 0) {
                        builder.add_line_surface_boundary_relationship(
                            model.line(line), model.surface(surfaces[f]));
                    }
                }
            }
        }
        block = testing::add_tetrahedral_block(model, builder, points,
                                               {{0, 1, 2, 3}});
        // All four faces bound the block, so each tetrahedron edge is used by two boundary
        // surfaces, an even count.
        for (const auto& surface : surfaces) {
            builder.add_surface_block_boundary_relationship(
                model.surface(surface), model.block(block));
        }
    }

    // Adds a corner at `at`, internal to the block.
    void add_internal_corner(index_t at) {
        // Creates a new corner at point `at` and relates it to the block as internal; with point
        // 5, the ray test finds it outside.
        const auto corner =
            testing::add_corner<BRep>(model, builder, points, at);
        builder.add_corner_block_internal_relationship(model.corner(corner),
                                                       model.block(block));
    }
};

TEST(CheckTopology, FindsEachFaultOfABRep) {
    const std::vector<std::pair<
        std::string, std::pair<std::function<void(Tetrahedron&)>, Kinds>>>
        cases{
            {"sound tetrahedron", {[](Tetrahedron&) {}, {}}},
            {"a corner inside the block",
             {[](Tetrahedron& t) { t.add_internal_corner(4); }, {}}},
            {"a corner internal to the block but outside it",
             {[](Tetrahedron& t) { t.add_internal_corner(5); },
              {Kind::embedded_outside_block}}},
            {"a boundary surface missing",
             {[](Tetrahedron& t) {
                  // Removing face 3 leaves its three edges used once each by the remaining faces,
                  // an odd count; removing all four leaves the block with no boundary surface.
                  t.builder.remove_relation(t.surfaces[3], t.block);
              },
              {Kind::block_not_closed}}},
            {"no boundary surface",
             {[](Tetrahedron& t) {
                  for (const auto& surface : t.surfaces) {
                      t.builder.remove_relation(surface, t.block);
                  }
              },
              {Kind::block_not_closed}}},
        };
    for (const auto& [name, test] : cases) {
        SCOPED_TRACE(name);
        Tetrahedron tetrahedron;
        test.first(tetrahedron);
        const auto violations = check_topology(tetrahedron.model);
        EXPECT_EQ(kinds_of(violations), test.second) << listed(violations);
    }
}
} // namespace
} // namespace quarn
