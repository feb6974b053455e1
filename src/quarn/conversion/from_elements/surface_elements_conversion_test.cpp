/*
 * Tests convert_surface_elements_into_section on grids of unit squares split into triangle pairs.
 * They check lines, corners, surfaces, the mappings and how the input mesh is changed.
 * grid_and_polygon appends a separate, badly shaped polygon to a 4 x 4 grid, to show when such
 * polygons stop a single-edge line split and when they do not. The last test drives
 * detail::SectionFromSurfaceElementsBuilder directly to check its sorted corner and line lists.
 */
#include <quarn/conversion/from_elements/surface_elements_conversion.h>

#include <functional>

#include <gtest/gtest.h>

#include <quarn/basic/testing/expect_exception.h>

#include <quarn/conversion/common/quarn_conversion_exception.h>
#include <quarn/conversion/from_elements/section_from_surface_elements_builder.h>
#include <quarn/conversion/testing/mapping_contract.h>
#include <quarn/mesh/surface_edges.h>
#include <quarn/mesh/surface_mesh.h>
#include <quarn/mesh/surface_mesh_builder.h>

namespace quarn {
namespace {
// A grid of `columns` x `rows` unit squares, each cut into two triangles
// along its diagonal from the lower left corner; vertex (i, j) is
// j * (columns + 1) + i.
std::unique_ptr<SurfaceMesh<2>> grid(index_t columns, index_t rows) {
    auto mesh = SurfaceMesh<2>::create();
    auto builder = SurfaceMeshBuilder<2>::create(*mesh);
    for (index_t j = 0; j <= rows; ++j) {
        for (index_t i = 0; i <= columns; ++i) {
            // Points are created row by row, which gives vertex (i, j) the index j * (columns + 1)
            // + i.
            builder->create_point(Point<2>({double(i), double(j)}));
        }
    }
    const auto row = columns + 1;
    for (index_t j = 0; j < rows; ++j) {
        for (index_t i = 0; i < columns; ++i) {
            const auto c = j * row + i;
            // The lower-right triangle of the square at c, then its upper-left one; both share the
            // diagonal from c to c + row + 1. Example: grid(1, 1) has row = 2 and triangles {0, 1,
            // 3} and {0, 3, 2}.
            builder->create_polygon(
                std::vector<index_t>{c, c + 1, c + row + 1});
            builder->create_polygon(
                std::vector<index_t>{c, c + row + 1, c + row});
        }
    }
    // Adjacency is computed here because the tests read it back from the mesh, and the conversion
    // cuts it along line edges.
    builder->compute_polygon_adjacencies();
    return mesh;
}

// Enables the edge list lazily; edge indices follow the numbering of the mesh's edge list.
index_t edge(SurfaceMesh<2>& mesh, index_t a, index_t b) {
    if (!mesh.are_edges_enabled()) {
        mesh.enable_edges();
    }
    return mesh.edges().edge_from_vertices({a, b}).value();
}

// One square: its 4 border edges form one closed line with no corner. 2 polygons, 4 border edges
// and 4 vertices are mapped, even though nothing is listed.
TEST(ConvertSurfaceElementsIntoSection, BorderAloneGivesOneClosedLine) {
    auto mesh = grid(1, 1);
    const auto result = convert_surface_elements_into_section(*mesh, {}, {});
    const auto& section = result.model;
    testing::expect_conversion_outputs_exist(result);
    EXPECT_EQ(section.nb_corners(), 0u) << "a loop without corner";
    ASSERT_EQ(section.nb_lines(), 1u);
    EXPECT_EQ(section.lines()[0].mesh().nb_edges(), 4u);
    ASSERT_EQ(section.nb_surfaces(), 1u);
    EXPECT_TRUE(section.is_boundary(section.lines()[0], section.surfaces()[0]));
    EXPECT_EQ(section.nb_model_boundaries(), 1u);
    EXPECT_TRUE(mesh->are_edges_enabled());
    // Every input polygon and border edge is mapped, every vertex kept.
    EXPECT_EQ(result.mesh_elements.surfaces.size_in(), 2u);
    EXPECT_EQ(result.mesh_elements.lines.size_in(), 4u);
    EXPECT_EQ(result.unique_vertices.size_in(), 4u);
}

TEST(ConvertSurfaceElementsIntoSection, ClosingLineSplitsTheSurface) {
    // Two squares side by side; the middle edge 1-4 is listed, and so is
    // the border edge 0-1 (listed once however often given).
    auto mesh = grid(2, 1);
    const auto middle = edge(*mesh, 1, 4);
    const auto border = edge(*mesh, 0, 1);
    // The border edge appears twice to check that repeats collapse into a single listing.
    const std::vector<index_t> lines{middle, border, border};
    const auto result = convert_surface_elements_into_section(*mesh, {}, lines);
    const auto& section = result.model;
    testing::expect_conversion_outputs_exist(result);
    ASSERT_EQ(section.nb_surfaces(), 2u);
    const auto& middle_line = section.line(
        result.mesh_elements.lines.in2out(middle).at(0).component_id);
    for (const auto& surface : section.surfaces()) {
        EXPECT_TRUE(section.is_boundary(middle_line, surface));
    }
    // Corners where three chains meet: the ends of the middle edge.
    EXPECT_EQ(section.nb_corners(), 2u);
    EXPECT_EQ(section.nb_lines(), 3u);
    EXPECT_EQ(result.mesh_elements.corners.size_in(), 2u);
    EXPECT_TRUE(result.mesh_elements.corners.has_mapping_input(1));
    // No adjacency is left across the listed edge.
    for (const auto& polygon_edge : mesh->polygons_from_edge_vertices(1, 4)) {
        EXPECT_TRUE(mesh->is_edge_on_border(polygon_edge));
    }
}

// In the 4 x 4 grid, row = 5, so vertex 6 is (1, 1), 12 is (2, 2) and 18 is (3, 3). These are two
// diagonal edges that end inside the surface.
TEST(ConvertSurfaceElementsIntoSection, InteriorCornerAndInternalLine) {
    // A 4 x 4 grid: the interior chain 6-11 (two edges through the
    // diagonal) lies inside the surface; interior vertex 12 is a corner.
    auto mesh = grid(4, 4);
    const std::vector<index_t> lines{edge(*mesh, 6, 12), edge(*mesh, 12, 18)};
    const std::vector<index_t> corners{12};
    const auto result =
        convert_surface_elements_into_section(*mesh, corners, lines);
    const auto& section = result.model;
    testing::expect_conversion_outputs_exist(result);
    ASSERT_EQ(section.nb_surfaces(), 1u) << "the chain closes no region";
    const auto& surface = section.surfaces()[0];
    // Corner 12 splits the chain into two internal lines, 6-12 and 12-18.
    EXPECT_EQ(section.nb_internal_lines(surface), 2u);
    const auto& corner = section.corner(
        result.mesh_elements.corners.in2out(12).at(0).component_id);
    EXPECT_EQ(section.nb_embedding_surfaces(corner), 1u);
}

// The single interior edge 6-12 touches no other line. It is split at a new vertex into a line of
// two edges, and both halves map back to the input edge.
TEST(ConvertSurfaceElementsIntoSection, IsolatedSingleEdgeLineIsSplitInTwo) {
    auto mesh = grid(4, 4);
    const auto inner = edge(*mesh, 6, 12);
    const auto result = convert_surface_elements_into_section(
        *mesh, {}, std::vector<index_t>{inner});
    const auto& section = result.model;
    testing::expect_conversion_outputs_exist(result);
    const auto& images = result.mesh_elements.lines.in2out(inner);
    ASSERT_EQ(images.size(), 2u) << "the input edge maps to both halves";
    const auto& line = section.line(images[0].component_id);
    EXPECT_EQ(line.mesh().nb_edges(), 2u);
    EXPECT_EQ(images[1].component_id, line.id());
    EXPECT_NE(images[0].element, images[1].element);
    // Every mapped polygon exists after cleaning.
    for (const auto& [input, outputs] :
         result.mesh_elements.surfaces.in2out_map()) {
        for (const auto& output : outputs) {
            EXPECT_LT(
                output.element,
                section.surface(output.component_id).mesh().nb_polygons());
        }
    }
    // Every input polygon, including those cut by the split, stays mapped.
    EXPECT_EQ(result.mesh_elements.surfaces.size_in(), mesh->nb_polygons());
    // Input vertices keep their unique vertices; the split adds one more.
    EXPECT_EQ(result.unique_vertices.size_in(), mesh->nb_vertices());
    EXPECT_EQ(section.nb_unique_vertices(), mesh->nb_vertices() + 1);
    // Input vertex v keeps unique vertex v; the new one comes after them.
    for (index_t v = 0; v < mesh->nb_vertices(); ++v) {
        EXPECT_EQ(result.unique_vertices.in2out(v).at(0), v);
    }
}

// The two single edges meet at corner 12, so neither is split: every line inside the surface keeps
// one edge.
TEST(ConvertSurfaceElementsIntoSection, SingleEdgeLineTouchingAnotherIsKept) {
    auto mesh = grid(4, 4);
    const std::vector<index_t> lines{edge(*mesh, 6, 12), edge(*mesh, 12, 13)};
    const std::vector<index_t> corners{12};
    const auto result =
        convert_surface_elements_into_section(*mesh, corners, lines);
    testing::expect_conversion_outputs_exist(result);
    for (const auto& line : result.model.lines()) {
        if (result.model.nb_embedding_surfaces(line) != 0) {
            EXPECT_EQ(line.mesh().nb_edges(), 1u);
        }
    }
}

// The 4 x 4 grid and vertices 25, 26 and 27 apart from it, with the
// polygon `extra` made of them appended: polygon 32.
std::unique_ptr<SurfaceMesh<2>>
grid_and_polygon(const std::vector<index_t>& extra,
                 const std::vector<Point<2>>& points = {
                     Point<2>{{6, 0}}, Point<2>{{7, 0}}, Point<2>{{6, 1}}}) {
    // The 4 x 4 grid has 25 vertices (0 to 24) and 32 triangles, so the added points are 25
    // onwards and the added polygon is 32.
    auto mesh = grid(4, 4);
    auto builder = SurfaceMeshBuilder<2>::create(*mesh);
    for (const auto& point : points) {
        builder->create_point(point);
    }
    builder->create_polygon(extra);
    // Recomputed so the appended polygon is part of the adjacency, even though it touches none of
    // the grid triangles.
    builder->compute_polygon_adjacencies();
    return mesh;
}

// Malformed input of convert_surface_elements_into_section: each row an
// input and the exception expected. Listed edges are picked after the
// edge list is enabled; "inner" is the interior edge 6-12, a line of one
// edge that has to be split, which needs a triangulated copy.
TEST(ConvertSurfaceElementsIntoSection, MalformedInput) {
    const struct {
        const char* name;
        std::function<std::unique_ptr<SurfaceMesh<2>>()> mesh;
        std::vector<index_t> corners;
        // Edge indices, or vertex pairs to look up when `by_vertices`.
        std::vector<index_t> lines;
        // When set, lines holds pairs of vertices turned into edge indices once the mesh exists.
        // Without that, the edge numbering would not be known ahead of time.
        bool by_vertices;
        const char* message;
    } cases[] = {
        {"corner out of range",
         [] { return grid(1, 1); },
         {4},
         {},
         false,
         "[WireframeBuilderFromOneMesh::add_corner_vertices] Corner vertex "
         "index 4 out of range, the input mesh has 4"},
        {"line edge out of range",
         [] { return grid(1, 1); },
         {},
         {5},
         false,
         "[WireframeBuilderFromOneMesh::add_line_edges] Line edge index 5 "
         "out of range, the input mesh has 5"},
        {"the invalid index as corner",
         [] { return grid(1, 1); },
         {NO_ID},
         {},
         false,
         "[WireframeBuilderFromOneMesh::add_corner_vertices] Corner vertex "
         "index 4294967295 out of range"},
        {"triangle repeating a vertex, line to split",
         [] {
             // Vertex 26 appears twice, so the triangle has no proper third corner.
             return grid_and_polygon({26, 26, 27});
         },
         {},
         {6, 12},
         true,
         "[split_single_edge_lines] Polygon 32 (vertices 26 26 27) cannot be "
         "cut into triangles"},
        {"collinear quad, line to split",
         [] {
             // All four points lie on y = 0, so the quad has no area.
             return grid_and_polygon({25, 26, 27, 28},
                                     {Point<2>{{6, 0}}, Point<2>{{7, 0}},
                                      Point<2>{{8, 0}}, Point<2>{{9, 0}}});
         },
         {},
         {6, 12},
         true,
         "[split_single_edge_lines] Polygon 32 (vertices 25 26 27 28) cannot "
         "be cut into triangles"},
        {"bow tie, line to split",
         [] {
             // A four-point polygon given in an order whose sides cross each other.
             return grid_and_polygon({25, 26, 27, 28},
                                     {Point<2>{{6, 0}}, Point<2>{{8, 0}},
                                      Point<2>{{6, 2}}, Point<2>{{9, 3}}});
         },
         {},
         {6, 12},
         true,
         "[split_single_edge_lines] Polygon 32 (vertices 25 26 27 28) cannot "
         "be cut into triangles"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        auto mesh = test.mesh();
        auto lines = test.lines;
        if (test.by_vertices) {
            lines.clear();
            // Consecutive entries form one pair; an unpaired trailing entry would be ignored.
            for (std::size_t k = 0; k + 1 < test.lines.size(); k += 2) {
                lines.push_back(edge(*mesh, test.lines[k], test.lines[k + 1]));
            }
        }
        testing::expect_invalid_input<QuarnConversionModelException>(
            [&] {
                convert_surface_elements_into_section(*mesh, test.corners,
                                                      lines);
            },
            test.message);
    }
}

TEST(ConvertSurfaceElementsIntoSection, BadIndicesLeaveTheMeshAndEmptyMesh) {
    auto mesh = grid(1, 1);
    EXPECT_THROW(convert_surface_elements_into_section(
                     *mesh, std::vector<index_t>{4}, {}),
                 QuarnConversionModelException);
    // In triangle {0, 1, 3}, local edge 2 is the diagonal 3-0, still adjacent to triangle 1 after
    // the failed call.
    EXPECT_EQ(mesh->polygon_adjacent({0, 2}), 1u) << "the mesh is untouched";

    auto empty = SurfaceMesh<2>::create();
    // An empty mesh converts without error into a section with no surface and no line.
    const auto result = convert_surface_elements_into_section(*empty, {}, {});
    EXPECT_EQ(result.model.nb_surfaces(), 0u);
    EXPECT_EQ(result.model.nb_lines(), 0u);
}

// Bad polygons away from any split do not stop the conversion: the
// triangulated copy is only needed to carry a split.
TEST(ConvertSurfaceElementsIntoSection, BadPolygonWithoutSplitIsKept) {
    // No line is listed, so nothing is split, and all 33 polygons, the bad one included, are
    // mapped.
    auto mesh = grid_and_polygon({26, 26, 27});
    const auto result = convert_surface_elements_into_section(*mesh, {}, {});
    testing::expect_conversion_outputs_exist(result);
    EXPECT_EQ(result.mesh_elements.surfaces.size_in(), mesh->nb_polygons());
}

TEST(WireframeBuilderFromOneMesh, ListsAreSortedWithoutRepetition) {
    auto mesh = grid(1, 1);
    Section section;
    // The constructor receives corners {3, 0, 3} and lines {2, 1, 2}; a later add_corner_vertices
    // call merges into the same sorted list without repeats.
    detail::SectionFromSurfaceElementsBuilder builder{
        section, *mesh, std::vector<index_t>{3, 0, 3},
        std::vector<index_t>{2, 1, 2}};
    builder.add_corner_vertices(std::vector<index_t>{1, 0});
    EXPECT_EQ(builder.corner_vertices(), (std::vector<index_t>{0, 1, 3}));
    EXPECT_EQ(builder.line_edges(), (std::vector<index_t>{1, 2}));
    EXPECT_EQ(section.nb_unique_vertices(), 4u) << "one per input vertex";
}
} // namespace
} // namespace quarn
