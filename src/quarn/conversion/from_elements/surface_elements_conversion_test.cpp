#include <quarn/conversion/from_elements/surface_elements_conversion.h>

#include <gtest/gtest.h>

#include <quarn/conversion/common/quarn_conversion_exception.h>
#include <quarn/conversion/from_elements/section_from_surface_elements_builder.h>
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
            builder->create_point(Point<2>({double(i), double(j)}));
        }
    }
    const auto row = columns + 1;
    for (index_t j = 0; j < rows; ++j) {
        for (index_t i = 0; i < columns; ++i) {
            const auto c = j * row + i;
            builder->create_polygon(
                std::vector<index_t>{c, c + 1, c + row + 1});
            builder->create_polygon(
                std::vector<index_t>{c, c + row + 1, c + row});
        }
    }
    builder->compute_polygon_adjacencies();
    return mesh;
}

index_t edge(SurfaceMesh<2>& mesh, index_t a, index_t b) {
    if (!mesh.are_edges_enabled()) {
        mesh.enable_edges();
    }
    return mesh.edges().edge_from_vertices({a, b}).value();
}

TEST(ConvertSurfaceElementsIntoSection, BorderAloneGivesOneClosedLine) {
    auto mesh = grid(1, 1);
    const auto result = convert_surface_elements_into_section(*mesh, {}, {});
    const auto& section = result.model;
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
    const std::vector<index_t> lines{middle, border, border};
    const auto result = convert_surface_elements_into_section(*mesh, {}, lines);
    const auto& section = result.model;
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

TEST(ConvertSurfaceElementsIntoSection, InteriorCornerAndInternalLine) {
    // A 4 x 4 grid: the interior chain 6-11 (two edges through the
    // diagonal) lies inside the surface; interior vertex 12 is a corner.
    auto mesh = grid(4, 4);
    const std::vector<index_t> lines{edge(*mesh, 6, 12), edge(*mesh, 12, 18)};
    const std::vector<index_t> corners{12};
    const auto result =
        convert_surface_elements_into_section(*mesh, corners, lines);
    const auto& section = result.model;
    ASSERT_EQ(section.nb_surfaces(), 1u) << "the chain closes no region";
    const auto& surface = section.surfaces()[0];
    EXPECT_EQ(section.nb_internal_lines(surface), 2u);
    const auto& corner = section.corner(
        result.mesh_elements.corners.in2out(12).at(0).component_id);
    EXPECT_EQ(section.nb_embedding_surfaces(corner), 1u);
}

TEST(ConvertSurfaceElementsIntoSection, IsolatedSingleEdgeLineIsSplitInTwo) {
    auto mesh = grid(4, 4);
    const auto inner = edge(*mesh, 6, 12);
    const auto result = convert_surface_elements_into_section(
        *mesh, {}, std::vector<index_t>{inner});
    const auto& section = result.model;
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
    EXPECT_EQ(result.mesh_elements.surfaces.size_in(), mesh->nb_polygons());
    // Input vertices keep their unique vertices; the split adds one more.
    EXPECT_EQ(result.unique_vertices.size_in(), mesh->nb_vertices());
    EXPECT_EQ(section.nb_unique_vertices(), mesh->nb_vertices() + 1);
    for (index_t v = 0; v < mesh->nb_vertices(); ++v) {
        EXPECT_EQ(result.unique_vertices.in2out(v).at(0), v);
    }
}

TEST(ConvertSurfaceElementsIntoSection, SingleEdgeLineTouchingAnotherIsKept) {
    auto mesh = grid(4, 4);
    const std::vector<index_t> lines{edge(*mesh, 6, 12), edge(*mesh, 12, 13)};
    const std::vector<index_t> corners{12};
    const auto result =
        convert_surface_elements_into_section(*mesh, corners, lines);
    for (const auto& line : result.model.lines()) {
        if (result.model.nb_embedding_surfaces(line) != 0) {
            EXPECT_EQ(line.mesh().nb_edges(), 1u);
        }
    }
}

TEST(ConvertSurfaceElementsIntoSection, BadIndicesAndEmptyMesh) {
    auto mesh = grid(1, 1);
    for (const auto& [corners, lines] :
         {std::pair{std::vector<index_t>{4}, std::vector<index_t>{}},
          std::pair{std::vector<index_t>{}, std::vector<index_t>{5}}}) {
        try {
            convert_surface_elements_into_section(*mesh, corners, lines);
            FAIL() << "no exception";
        } catch (const QuarnConversionModelException& e) {
            EXPECT_EQ(e.kind(), ExceptionKind::INVALID_INPUT);
        }
    }
    EXPECT_EQ(mesh->polygon_adjacent({0, 2}), 1u) << "the mesh is untouched";

    auto empty = SurfaceMesh<2>::create();
    const auto result = convert_surface_elements_into_section(*empty, {}, {});
    EXPECT_EQ(result.model.nb_surfaces(), 0u);
    EXPECT_EQ(result.model.nb_lines(), 0u);
}

TEST(WireframeBuilderFromOneMesh, ListsAreSortedWithoutRepetition) {
    auto mesh = grid(1, 1);
    Section section;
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
