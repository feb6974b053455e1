/*
 * Tests convert_solid_elements_into_brep on Kuhn grids of unit cubes and on one hexahedron grid.
 * They check component counts, boundary and internal relations, the element mappings and what the
 * call leaves in the solid. The helpers edge and facet look elements up by their vertices, and
 * area gives a polygon's area. expect_pieces_cover_inputs checks that the pieces each mapping
 * gives for an input edge, facet or polyhedron add up to its length, area or volume. One test
 * drives detail::BRepFromSolidElementsBuilder directly for the path without block meshes. The last
 * test checks the exceptions on bad input and that a failed call leaves the solid's adjacency in
 * place.
 */
#include <quarn/conversion/from_elements/solid_elements_conversion.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include <quarn/basic/log_capture.h>
#include <quarn/basic/testing/expect_exception.h>
#include <quarn/conversion/common/quarn_conversion_exception.h>
#include <quarn/conversion/from_elements/brep_from_solid_elements_builder.h>
#include <quarn/conversion/testing/mapping_contract.h>
#include <quarn/geometry/vector.h>
#include <quarn/mesh/edged_curve.h>
#include <quarn/mesh/solid_edges.h>
#include <quarn/mesh/surface_mesh.h>
#include <quarn/mesh/testing/solid_grids.h>

namespace quarn {
namespace {
using testing::GridSize;

// Needs the edge list enabled: either by the conversion, when called after it, or by an explicit
// enable_edges, as the split cases do. value() throws when no solid edge joins a and b.
index_t edge(const SolidMesh<3>& solid, index_t a, index_t b) {
    return solid.edges().edge_from_vertices({a, b}).value();
}

// Enables the facet list on first use, so facet indices can be picked before the conversion runs;
// the conversion would enable the list itself.
index_t facet(SolidMesh<3>& solid, std::vector<index_t> vertices) {
    if (!solid.are_facets_enabled()) {
        solid.enable_facets();
    }
    return solid.facets().facet_from_vertices(vertices).value();
}

// Newell's method: the summed terms form a normal vector whose length is twice the area of a
// planar polygon, whatever its orientation. Example: the unit square (0,0,0), (1,0,0), (1,1,0),
// (0,1,0) gives newell[2] = 0 + 0 + (1 - 0)(1 + 1) + 0 = 2 and the other two terms 0, so the area
// is 2 / 2 = 1.
double area(const std::vector<Point<3>>& points) {
    std::array<double, 3> newell{0., 0., 0.};
    for (index_t k = 0; k < points.size(); ++k) {
        const auto& a = points[k];
        const auto& b = points[(k + 1) % points.size()];
        for (index_t axis = 0; axis < 3; ++axis) {
            // u and w are the two other axes in cyclic order, so the term for axis 2 uses x and y.
            const auto u = (axis + 1) % 3;
            const auto w = (axis + 2) % 3;
            newell[axis] +=
                (a.value(u) - b.value(u)) * (a.value(w) + b.value(w));
        }
    }
    // Taking the length makes the result the same for either winding direction.
    return Vector<3>{newell}.length() / 2;
}

// Checks that every output exists and that the pieces of every mapped
// input element cover it exactly: line edges by length, surface polygons
// by area, block polyhedra by volume. A wrong or stale entry after a split
// or a clean shows up as a missing or extra piece.
void expect_pieces_cover_inputs(const SolidMesh<3>& solid,
                                const ElementsConversion<BRep>& result) {
    // Runs first so that the model lookups below only reach components and elements that exist.
    testing::expect_conversion_outputs_exist(result);
    const auto& model = result.model;
    const auto& elements = result.mesh_elements;
    // A line edge split at a new vertex maps to two halves, and their lengths must add back to the
    // input edge's length.
    for (const auto& [input, outputs] : elements.lines.in2out_map()) {
        const auto& ends = solid.edges().edge_vertices(input);
        double length = 0;
        for (const auto& output : outputs) {
            length += model.line(output.component_id)
                          .mesh()
                          .edge_length(output.element);
        }
        // The input edge's length comes from its two end points; 1e-9 is tight enough on unit-grid
        // coordinates.
        const Vector<3> input_edge{solid.point(ends[0]), solid.point(ends[1])};
        EXPECT_NEAR(length, input_edge.length(), 1e-9)
            << "line pieces of input edge " << input;
    }
    // The facet's vertices are taken in their own order so that area sees the polygon as a closed
    // loop.
    for (const auto& [input, outputs] : elements.surfaces.in2out_map()) {
        std::vector<Point<3>> points;
        for (const auto v : solid.facets().facet_vertices(input)) {
            points.push_back(solid.point(v));
        }
        double pieces = 0;
        for (const auto& output : outputs) {
            pieces += model.surface(output.component_id)
                          .mesh()
                          .polygon_area(output.element);
        }
        EXPECT_NEAR(pieces, area(points), 1e-9)
            << "surface pieces of input facet " << input;
    }
    index_t nb_block_polyhedra = 0;
    for (const auto& block : model.blocks()) {
        nb_block_polyhedra += block.mesh().nb_polyhedra();
    }
    EXPECT_EQ(elements.blocks.size_out(), nb_block_polyhedra)
        << "every block polyhedron comes from one input";
    // Every solid polyhedron must be mapped, including those copied without any change.
    EXPECT_EQ(elements.blocks.size_in(), solid.nb_polyhedra());
    for (const auto& [input, outputs] : elements.blocks.in2out_map()) {
        double volume = 0;
        for (const auto& output : outputs) {
            volume += model.block(output.component_id)
                          .mesh()
                          .polyhedron_volume(output.element);
        }
        EXPECT_NEAR(volume, solid.polyhedron_volume(input), 1e-9)
            << "block pieces of input polyhedron " << input;
    }
    // Each input vertex keeps its own index as its unique vertex. New vertices from splits come
    // after them, which is why the split tests expect nb_vertices() + n unique vertices.
    for (const auto& [input, output] : result.unique_vertices.in2out_map()) {
        ASSERT_EQ(output.size(), 1u);
        EXPECT_EQ(input, output[0]) << "input vertices keep their place";
    }
}

// Total polygons over all surfaces; compared with the listed facet count when each facet becomes
// one polygon.
index_t nb_polygons(const BRep& model) {
    index_t count = 0;
    for (const auto& surface : model.surfaces()) {
        count += surface.mesh().nb_polygons();
    }
    return count;
}

// One cube: 8 vertices, 12 border triangles (two per face) forming one closed surface, and 6
// tetrahedra in one block.
TEST(ConvertSolidElementsIntoBRep, KuhnCubeWithoutListedElement) {
    auto solid = testing::kuhn_grid({1, 1, 1});
    const auto result = convert_solid_elements_into_brep(*solid, {}, {}, {});
    const auto& model = result.model;
    // Every border edge lies in two border facets: no line, no corner.
    EXPECT_EQ(model.nb_corners(), 0u);
    EXPECT_EQ(model.nb_lines(), 0u);
    ASSERT_EQ(model.nb_surfaces(), 1u);
    ASSERT_EQ(model.nb_blocks(), 1u);
    const auto& surface = model.surfaces()[0];
    const auto& block = model.blocks()[0];
    EXPECT_EQ(surface.mesh().nb_polygons(), 12u);
    EXPECT_TRUE(model.is_boundary(surface, block));
    EXPECT_EQ(block.mesh().nb_polyhedra(), 6u);
    EXPECT_EQ(model.nb_model_boundaries(), 1u);
    EXPECT_EQ(result.unique_vertices.size_in(), 8u);
    EXPECT_EQ(model.nb_unique_vertices(), 8u);
    expect_pieces_cover_inputs(*solid, result);
    // The tetrahedral input is copied, not cut.
    EXPECT_TRUE(solid->polyhedron_adjacent({0, 0}) ||
                solid->polyhedron_adjacent({0, 1}));
}

// Two cubes along x, with their shared square in the plane x = 1 listed. The border surface is
// split by the square's line, which with the wall gives three surfaces.
TEST(ConvertSolidElementsIntoBRep, TwoCubesSharingListedSquare) {
    const GridSize size{2, 1, 1};
    auto solid = testing::kuhn_grid(size);
    // facets_in_plane(solid, 0, 1.) picks the facets lying in the plane x = 1 (axis 0); there are
    // two, one per triangle of the square.
    const auto wall = testing::facets_in_plane(*solid, 0, 1.);
    ASSERT_EQ(wall.size(), 2u);
    const auto result = convert_solid_elements_into_brep(*solid, {}, {}, wall);
    const auto& model = result.model;
    EXPECT_EQ(model.nb_surfaces(), 3u);
    ASSERT_EQ(model.nb_blocks(), 2u);
    EXPECT_EQ(model.nb_corners(), 0u);
    // The square's four sides lie in three surface facets each: one closed
    // line without corner.
    ASSERT_EQ(model.nb_lines(), 1u);
    EXPECT_EQ(model.lines()[0].mesh().nb_edges(), 4u);
    // The surface holding the first wall facet's first image is the shared wall.
    const auto& shared = model.surface(
        result.mesh_elements.surfaces.in2out(wall[0]).at(0).component_id);
    EXPECT_EQ(shared.mesh().nb_polygons(), 2u);
    for (const auto& block : model.blocks()) {
        EXPECT_TRUE(model.is_boundary(shared, block));
        // Each block copies its own 6 tetrahedra and 8 vertices; the wall's 4 vertices appear in
        // both block meshes.
        EXPECT_EQ(block.mesh().nb_polyhedra(), 6u);
        EXPECT_EQ(block.mesh().nb_vertices(), 8u);
    }
    // Nothing was split: every tetrahedron is one block polyhedron with the
    // same points.
    for (index_t p = 0; p < solid->nb_polyhedra(); ++p) {
        const auto& outputs = result.mesh_elements.blocks.in2out(p);
        ASSERT_EQ(outputs.size(), 1u);
        const auto& mesh = model.block(outputs[0].component_id).mesh();
        const auto vertices = mesh.polyhedron_vertices(outputs[0].element);
        const auto inputs = solid->polyhedron_vertices(p);
        // The points are compared slot by slot, so each block polyhedron keeps the input vertex
        // order as well as the positions.
        for (index_t k = 0; k < 4; ++k) {
            EXPECT_EQ(mesh.point(vertices[k]), solid->point(inputs[k]));
        }
    }
    expect_pieces_cover_inputs(*solid, result);
}

TEST(ConvertSolidElementsIntoBRep, SurfaceEndingInsideTheSolid) {
    // 2 x 2 x 1 cubes; listed: the half wall x = 1, y in [0, 1]. Its side
    // y = 1 runs inside the solid (one surface facet per edge), its other
    // sides along the border (three each).
    const GridSize size{2, 2, 1};
    auto solid = testing::kuhn_grid(size);
    std::vector<index_t> half_wall;
    // Keeps the wall facets whose every vertex has y <= 1: the lower of the two unit squares in
    // the plane x = 1.
    for (const auto f : testing::facets_in_plane(*solid, 0, 1.)) {
        bool low = true;
        for (const auto v : solid->facets().facet_vertices(f)) {
            low = low && solid->point(v).value(1) <= 1.;
        }
        if (low) {
            half_wall.push_back(f);
        }
    }
    ASSERT_EQ(half_wall.size(), 2u);
    const auto result =
        convert_solid_elements_into_brep(*solid, {}, {}, half_wall);
    const auto& model = result.model;
    // The half wall does not separate the solid, so a single block surrounds it on both sides.
    ASSERT_EQ(model.nb_blocks(), 1u);
    ASSERT_EQ(model.nb_surfaces(), 2u);
    const auto& block = model.blocks()[0];
    const auto& wall = model.surface(
        result.mesh_elements.surfaces.in2out(half_wall[0]).at(0).component_id);
    EXPECT_TRUE(model.is_internal(wall, block))
        << "polyhedra of the one block on both sides";
    // The corners are where the facet count changes, at the ends of the
    // inner side.
    ASSERT_EQ(model.nb_corners(), 2u);
    // (1, 1, 0) and (1, 1, 1) are the ends of the inner side, where the count of surface facets
    // per edge goes from 1 to 3.
    for (const auto v : {size.vertex(1, 1, 0), size.vertex(1, 1, 1)}) {
        EXPECT_TRUE(result.mesh_elements.corners.has_mapping_input(v)) << v;
    }
    ASSERT_EQ(model.nb_lines(), 2u);
    const auto inner_edge =
        edge(*solid, size.vertex(1, 1, 0), size.vertex(1, 1, 1));
    const auto& inner = model.line(
        result.mesh_elements.lines.in2out(inner_edge).at(0).component_id);
    EXPECT_TRUE(model.is_boundary(inner, wall));
    // Only the wall meets the inner line: no other surface runs along it.
    EXPECT_EQ(model.nb_incidences(inner.id()), 1u);
    // Both wall triangles join two vertices of its free lines across their
    // shared diagonal: that edge is split, in the wall and in the block.
    EXPECT_EQ(wall.mesh().nb_polygons(), 4u);
    // Splitting the shared diagonal adds exactly one vertex after the input ones.
    EXPECT_EQ(model.nb_unique_vertices(), solid->nb_vertices() + 1);
    // Each half-wall triangle is cut in two by the split: 2 input facets become 4 polygons.
    for (const auto f : half_wall) {
        EXPECT_EQ(result.mesh_elements.surfaces.in2out(f).size(), 2u);
    }
    expect_pieces_cover_inputs(*solid, result);
}

TEST(ConvertSolidElementsIntoBRep, SurfacesTouchingAtALineVertexGetACorner) {
    // 2 x 2 x 2 cubes; listed: the wall z = 1, and above it the triangle
    // (1, 1, 1), (1, 1, 2), (1, 2, 2), which touches the wall only at the
    // wall's inner vertex (1, 1, 1), on the triangle's own border line.
    const GridSize size{2, 2, 2};
    auto solid = testing::kuhn_grid(size);
    // facets_in_plane with axis 2 and value 1 gives the horizontal wall z = 1 through the middle
    // of the 2 x 2 x 2 grid.
    auto facets = testing::facets_in_plane(*solid, 2, 1.);
    const auto touch = size.vertex(1, 1, 1);
    // The flap is a facet of a tetrahedron above the wall, found by its three vertices.
    const auto flap =
        facet(*solid, {touch, size.vertex(1, 1, 2), size.vertex(1, 2, 2)});
    facets.push_back(flap);
    const auto result =
        convert_solid_elements_into_brep(*solid, {}, {}, facets);
    // Only the existence of outputs is checked here; the covering check is not run on this case.
    testing::expect_conversion_outputs_exist(result);
    const auto& model = result.model;
    const auto wall_id =
        result.mesh_elements.surfaces.in2out(facets.front()).at(0).component_id;
    const auto& wall = model.surface(wall_id);
    // The contact is a corner on the touching point, inside the wall and
    // inside the flap's border line: the wall knows what touches it.
    std::vector<const Corner<3>*> at_touch;
    // Corners are told apart by their single point; exactly one must sit on the touching vertex.
    for (const auto& corner : model.corners()) {
        if (corner.mesh().point(0) == solid->point(touch)) {
            at_touch.push_back(&corner);
        }
    }
    ASSERT_EQ(at_touch.size(), 1u);
    const auto& corner = *at_touch.front();
    // The corner lies inside the wall, not on its border, since the wall's border is the solid's
    // border.
    EXPECT_TRUE(model.is_internal(corner, wall));
    // The line embedding the corner is the flap's border line that passes through the touching
    // point.
    const auto lines = model.embedding_lines(corner);
    ASSERT_EQ(lines.size(), 1u);
    const auto flap_id =
        result.mesh_elements.surfaces.in2out(flap).at(0).component_id;
    EXPECT_TRUE(model.is_boundary(lines[0], model.surface(flap_id)));
}

// Each case lists elements whose split adds a known number of vertices. The checks confirm that
// every mapping then points at the split pieces.
TEST(ConvertSolidElementsIntoBRep, SplitsKeepEveryMappingOnExistingPieces) {
    struct Case {
        const char* name;
        GridSize size;
        // Builds the lists on the solid.
        std::function<void(SolidMesh<3>&, std::vector<index_t>&,
                           std::vector<index_t>&)>
            lists;
        // Vertices the conversion is expected to add on top of the solid's own.
        index_t nb_new_vertices;
    };
    const std::vector<Case> cases{
        {"an internal single-edge line on the border surface",
         {1, 1, 1},
         [](SolidMesh<3>& solid, std::vector<index_t>& lines,
            std::vector<index_t>&) { lines.push_back(edge(solid, 0, 3)); },
         1},
        {"a surface facet alone inside the solid",
         {3, 3, 3},
         [](SolidMesh<3>& solid, std::vector<index_t>&,
            std::vector<index_t>& facets) {
             // The lambda captures nothing, so the grid size is repeated here to number the
             // vertices the same way as the case's size.
             const GridSize size{3, 3, 3};
             facets.push_back(
                 facet(solid, {size.vertex(1, 1, 1), size.vertex(1, 2, 2),
                               size.vertex(1, 2, 1)}));
         },
         1}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        auto solid = testing::kuhn_grid(test.size);
        // The edge list is enabled before the lists are built, since edge() looks edges up in it.
        solid->enable_edges();
        std::vector<index_t> lines;
        std::vector<index_t> facets;
        // The lists are built on the fresh solid of each case, so their facet and edge indices
        // match that solid.
        test.lists(*solid, lines, facets);
        const auto result =
            convert_solid_elements_into_brep(*solid, {}, lines, facets);
        EXPECT_EQ(result.model.nb_unique_vertices(),
                  solid->nb_vertices() + test.nb_new_vertices);
        for (const auto line : lines) {
            EXPECT_EQ(result.mesh_elements.lines.in2out(line).size(), 2u)
                << "the split line edge maps to both halves";
        }
        for (const auto f : facets) {
            // A lone facet has free sides only, so the conversion cuts it in three at one new
            // inner vertex.
            EXPECT_EQ(result.mesh_elements.surfaces.in2out(f).size(), 3u)
                << "the facet alone is split in three";
        }
        expect_pieces_cover_inputs(*solid, result);
    }
}

// A hexahedral solid logs a warning but is still converted. Its single hexahedron becomes one
// block polyhedron, and its 6 faces become 6 border polygons on one surface.
TEST(ConvertSolidElementsIntoBRep, HexahedronWarnsAndStillGivesAModel) {
    auto solid = testing::hexahedron_grid({1, 1, 1});
    LogCapture capture{Logger::Level::warn};
    const auto result = convert_solid_elements_into_brep(*solid, {}, {}, {});
    EXPECT_TRUE(capture.contains(Logger::Level::warn,
                                 "[build_brep_with_block_mesh], we can only "
                                 "assure the validity of the result if the "
                                 "solid is a tetrahedral solid"));
    const auto& model = result.model;
    ASSERT_EQ(model.nb_blocks(), 1u);
    ASSERT_EQ(model.nb_surfaces(), 1u);
    EXPECT_EQ(model.surfaces()[0].mesh().nb_polygons(), 6u);
    EXPECT_EQ(model.blocks()[0].mesh().nb_polyhedra(), 1u);
    // The block mesh is created with the same mesh implementation as the input solid.
    EXPECT_EQ(model.blocks()[0].mesh().impl_name(), solid->impl_name());
    expect_pieces_cover_inputs(*solid, result);
}

// The seven planes x = 0, 1, 2, y = 0, 1 and z = 0, 1 hold every border facet plus the wall x = 1.
// Blocks are then derived from the surfaces alone and carry no polyhedra.
TEST(ConvertSolidElementsIntoBRep, WithoutBlockMeshBlocksComeFromSurfaces) {
    auto solid = testing::kuhn_grid({2, 1, 1});
    std::vector<index_t> facets;
    for (const auto& [axis, value] :
         {std::pair{0, 0.}, std::pair{0, 1.}, std::pair{0, 2.},
          std::pair{1, 0.}, std::pair{1, 1.}, std::pair{2, 0.},
          std::pair{2, 1.}}) {
        const auto plane = testing::facets_in_plane(*solid, axis, value);
        facets.insert(facets.end(), plane.begin(), plane.end());
    }
    BRep model;
    detail::BRepFromSolidElementsBuilder builder{model, *solid, {}, {}, facets};
    // The builder writes into model directly; result only carries the mappings.
    const auto result = builder.build_brep_without_block_mesh();
    EXPECT_EQ(model.nb_surfaces(), 3u);
    ASSERT_EQ(model.nb_blocks(), 2u);
    for (const auto& block : model.blocks()) {
        EXPECT_EQ(block.mesh().nb_polyhedra(), 0u);
    }
    // One polygon per listed facet: none is split or dropped on this path.
    EXPECT_EQ(nb_polygons(model), facets.size());
    EXPECT_EQ(result.mesh_elements.surfaces.size_in(), facets.size());
    testing::expect_conversion_outputs_exist(model, result.mesh_elements,
                                             result.unique_vertices);
    // The solid is cut across the listed facets.
    for (const auto f : testing::facets_in_plane(*solid, 0, 1.)) {
        const auto vertices = solid->facets().facet_vertices(f);
        const auto polyhedron_facet =
            solid->polyhedron_facet_from_vertices(vertices).value();
        EXPECT_TRUE(solid->is_polyhedron_facet_on_border(polyhedron_facet));
    }
}

TEST(ConvertSolidElementsIntoBRep, BadInput) {
    auto cube = testing::kuhn_grid({1, 1, 1});
    cube->enable_edges();
    cube->enable_facets();
    const auto nb_edges = cube->edges().nb_edges();
    const auto nb_facets = cube->facets().nb_facets();
    struct Case {
        std::vector<index_t> corners;
        std::vector<index_t> lines;
        std::vector<index_t> facets;
        std::string message;
    };
    // The cases are a corner index equal to the vertex count (8), a line edge index equal to the
    // edge count, and a facet list whose second entry equals the facet count. The last case shows
    // that every listed entry is checked, not only the first.
    for (const auto& test :
         {Case{{8},
               {},
               {},
               "[WireframeBuilderFromOneMesh::add_corner_vertices]"},
          Case{{},
               {nb_edges},
               {},
               "[WireframeBuilderFromOneMesh::add_line_edges]"},
          Case{{},
               {},
               {0, nb_facets},
               "[BRepFromSolidElementsBuilder] Surface facet index"}}) {
        testing::expect_invalid_input<QuarnConversionModelException>(
            [&] {
                convert_solid_elements_into_brep(*cube, test.corners,
                                                 test.lines, test.facets);
            },
            test.message);
    }
    // The cube's first tetrahedron still has a neighbour after the failed calls.
    EXPECT_TRUE(cube->polyhedron_adjacent({0, 0}) ||
                cube->polyhedron_adjacent({0, 1}))
        << "the solid is untouched";

    // A freshly created tetrahedral solid has no polyhedron.
    const auto empty = TetrahedralSolid<3>::create();
    testing::expect_invalid_input<QuarnConversionModelException>(
        [&empty] { convert_solid_elements_into_brep(*empty, {}, {}, {}); },
        "[BRepFromSolidElementsBuilder] The solid has no polyhedron");

    // The clone keeps the cube's elements while every one of the 4 adjacencies of each tetrahedron
    // is unset.
    auto no_adjacency = cube->clone();
    auto builder = SolidMeshBuilder<3>::create(*no_adjacency);
    for (index_t p = 0; p < no_adjacency->nb_polyhedra(); ++p) {
        for (local_index_t f = 0; f < 4; ++f) {
            builder->unset_polyhedron_adjacent({p, f});
        }
    }
    testing::expect_invalid_input<QuarnConversionModelException>(
        [&no_adjacency] {
            convert_solid_elements_into_brep(*no_adjacency, {}, {}, {});
        },
        "[BRepFromSolidElementsBuilder] The solid polyhedra share facets");
}
} // namespace
} // namespace quarn
