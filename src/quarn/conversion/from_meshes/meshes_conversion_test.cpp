/*
 * Tests the conversion of separate meshes into a Section or a BRep. Inputs owns the meshes built
 * for one case and hands out the reference spans the conversion takes. convert_and_check sets the
 * tolerance and runs testing::checked_meshes_conversion, which checks the mapping contract; each
 * test then checks the model's counts, incidences and mappings. The cases cover welding within the
 * tolerance, a chain of close vertices that must not collapse a long edge, corners from a point
 * set, blocks and model boundaries of box shells, repairs and how they are recorded, the
 * reordering of a shuffled soup, a line that splits the triangles it lies on, removed meshes and
 * refused input.
 */
#include <quarn/conversion/from_meshes/meshes_conversion.h>

#include <algorithm>
#include <array>
#include <functional>
#include <limits>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <quarn/basic/concat.h>
#include <quarn/basic/log_capture.h>
#include <quarn/basic/testing/expect_exception.h>
#include <quarn/conversion/common/quarn_conversion_exception.h>
#include <quarn/conversion/from_meshes/detail/meshes_assembly.h>
#include <quarn/conversion/from_meshes/testing/checked_meshes_conversion.h>
#include <quarn/conversion/testing/mapping_contract.h>
#include <quarn/mesh/edged_curve_builder.h>
#include <quarn/mesh/point_set_builder.h>
#include <quarn/mesh/surface_mesh_builder.h>
#include <quarn/mesh/surface_polygon_order.h>
#include <quarn/mesh/surface_vertex_order.h>
#include <quarn/mesh/testing/grid_triangles.h>

namespace quarn {
namespace {
template <index_t dim>
using Points = std::vector<Point<dim>>;

// Input meshes of one conversion, owned here.
template <index_t dim>
class Inputs {
public:
    // Points only, with no edges: each point becomes a vertex of the point set.
    const PointSet<dim>& add_point_set(const Points<dim>& points) {
        auto mesh = PointSet<dim>::create();
        auto builder = PointSetBuilder<dim>::create(*mesh);
        for (const auto& point : points) {
            builder->create_point(point);
        }
        return keep(std::move(mesh), point_sets_, point_set_refs_);
    }

    // A chain through `points`.
    const EdgedCurve<dim>& add_curve(const Points<dim>& points) {
        auto mesh = EdgedCurve<dim>::create();
        auto builder = EdgedCurveBuilder<dim>::create(*mesh);
        // Point v is joined to point v - 1, so n points give n - 1 edges; zero or one point gives
        // a curve without edges.
        for (index_t v = 0; v < points.size(); ++v) {
            builder->create_point(points[v]);
            if (v > 0) {
                builder->create_edge(v - 1, v);
            }
        }
        return keep(std::move(mesh), curves_, curve_refs_);
    }

    // A surface mesh of `impl` ("" for the default polygonal one).
    const SurfaceMesh<dim>&
    add_surface(const Points<dim>& points,
                const std::vector<std::vector<index_t>>& polygons,
                const std::string& impl = "") {
        // An empty name takes the default implementation; any other name is passed as a MeshImpl,
        // as add_square does for the triangulated one.
        auto mesh = impl.empty() ? SurfaceMesh<dim>::create()
                                 : SurfaceMesh<dim>::create(MeshImpl{impl});
        auto builder = SurfaceMeshBuilder<dim>::create(*mesh);
        for (const auto& point : points) {
            builder->create_point(point);
        }
        for (const auto& polygon : polygons) {
            builder->create_polygon(polygon);
        }
        builder->compute_polygon_adjacencies();
        return keep(std::move(mesh), surfaces_, surface_refs_);
    }

    // Two triangles on four corners given in turn around the square;
    // `flip` reverses them.
    const SurfaceMesh<dim>& add_square(const std::array<Point<dim>, 4>& corners,
                                       bool flip) {
        // With corners a, b, c, d in turn, the triangles are (a, b, c) and (a, c, d); flipped,
        // they are (a, c, b) and (a, d, c), the same two triangles with the opposite orientation.
        const std::vector<std::vector<index_t>> triangles =
            flip ? std::vector<std::vector<index_t>>{{0, 2, 1}, {0, 3, 2}}
                 : std::vector<std::vector<index_t>>{{0, 1, 2}, {0, 2, 3}};
        // The implementation name ends with the dimension: for dim 3 it reads
        // OpenQuarnTriangulatedSurface3D.
        return add_surface({corners.begin(), corners.end()}, triangles,
                           "OpenQuarnTriangulatedSurface" +
                               std::to_string(dim) + "D");
    }

    // The spans point into the reference vectors. They stay valid only while this Inputs lives and
    // no mesh is added after the call. The tolerance is left at 0.
    detail::MeshesToAssemble<dim> meshes() const {
        return {point_set_refs_, curve_refs_, surface_refs_};
    }

private:
    template <typename Mesh>
    const Mesh& keep(std::unique_ptr<Mesh> mesh,
                     std::vector<std::unique_ptr<Mesh>>& owned,
                     std::vector<std::reference_wrapper<const Mesh>>& refs) {
        // The reference is taken before the move. Moving the unique_ptr keeps the mesh at the same
        // address, so the reference stays valid.
        refs.emplace_back(*mesh);
        owned.push_back(std::move(mesh));
        return *owned.back();
    }

    // Owned meshes and their references are kept in the same order, one entry per add call.
    std::vector<std::unique_ptr<PointSet<dim>>> point_sets_;
    std::vector<std::unique_ptr<EdgedCurve<dim>>> curves_;
    std::vector<std::unique_ptr<SurfaceMesh<dim>>> surfaces_;
    std::vector<std::reference_wrapper<const PointSet<dim>>> point_set_refs_;
    std::vector<std::reference_wrapper<const EdgedCurve<dim>>> curve_refs_;
    std::vector<std::reference_wrapper<const SurfaceMesh<dim>>> surface_refs_;
};

// Converts the inputs and checks the mapping contract against the model
// the reconstruction started from.
template <typename Model>
MeshesConversion<Model> convert_and_check(const Inputs<Model::dim>& inputs,
                                          double tolerance = 0.) {
    auto meshes = inputs.meshes();
    // A tolerance of 0 asks for the default_tolerance of the box of all input points.
    meshes.tolerance = tolerance;
    return testing::checked_meshes_conversion<Model>(meshes);
}

std::vector<uuid> list_of(const ComponentsPerType& lists, const char* type) {
    const auto it = lists.find(ComponentType{type});
    // A type absent from the map gives an empty list, so a test can compare without checking that
    // the type is present.
    return it == lists.end() ? std::vector<uuid>{} : it->second;
}

template <typename Range>
std::vector<uuid> ids_of(const Range& range) {
    std::vector<uuid> ids;
    for (const auto& component : range) {
        ids.push_back(component.id());
    }
    return ids;
}

// Compares two lists of identifiers as sets.
void expect_same_ids(std::vector<uuid> actual, std::vector<uuid> expected) {
    // Sorting both copies makes the comparison ignore order.
    std::sort(actual.begin(), actual.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(actual, expected);
}

Point<2> p2(double x, double y) {
    return Point<2>({x, y});
}
Point<3> p3(double x, double y, double z) {
    return Point<3>({x, y, z});
}

// Adds the faces of the box [lower, upper] as squares, except those whose
// index (x low, x high, y low, y high, z low, z high) is in `skip`; every
// other face is given reversed.
std::vector<uuid> add_box(Inputs<3>& inputs, const Point<3>& lower,
                          const Point<3>& upper,
                          const std::vector<int>& skip = {}) {
    const auto corner = [&](int i, int j, int k) {
        // Each of i, j and k picks the lower or upper bound on its axis: corner(1, 0, 1) is (upper
        // x, lower y, upper z).
        return p3(i ? upper.value(0) : lower.value(0),
                  j ? upper.value(1) : lower.value(1),
                  k ? upper.value(2) : lower.value(2));
    };
    // Each face lists its four corners in turn around it; index 2a is the low side and 2a + 1 the
    // high side of axis a.
    const std::array<std::array<Point<3>, 4>, 6> faces{{
        {corner(0, 0, 0), corner(0, 1, 0), corner(0, 1, 1), corner(0, 0, 1)},
        {corner(1, 0, 0), corner(1, 1, 0), corner(1, 1, 1), corner(1, 0, 1)},
        {corner(0, 0, 0), corner(1, 0, 0), corner(1, 0, 1), corner(0, 0, 1)},
        {corner(0, 1, 0), corner(1, 1, 0), corner(1, 1, 1), corner(0, 1, 1)},
        {corner(0, 0, 0), corner(1, 0, 0), corner(1, 1, 0), corner(0, 1, 0)},
        {corner(0, 0, 1), corner(1, 0, 1), corner(1, 1, 1), corner(0, 1, 1)},
    }};
    std::vector<uuid> ids;
    for (int face = 0; face < 6; ++face) {
        if (std::find(skip.begin(), skip.end(), face) == skip.end()) {
            // The odd faces, the high sides, are flipped. Ids are returned only for the faces
            // added, in face order, so with nothing skipped, index 1 is the x-high face.
            ids.push_back(inputs.add_square(faces[face], face % 2 == 1).id());
        }
    }
    return ids;
}

TEST(MeshesConversion, VerticesCloserThanTheToleranceAreWelded) {
    struct Case {
        double gap;
        index_t nb_unique_vertices;
        bool warned;
    };
    // With the default tolerance, the points (0, 0), (gap, 0) and (1, 0) span 1, so vertices
    // closer than a millionth of that, 1e-6, are joined. A gap of 1e-7 welds the point set to the
    // line's first vertex and leaves 2 unique vertices; a gap of 1e-5 leaves 3.
    for (const auto& [gap, nb_unique_vertices, warned] :
         {Case{1e-7, 2, true}, Case{1e-5, 3, false}}) {
        SCOPED_TRACE(gap);
        Inputs<2> inputs;
        const auto& point_set = inputs.add_point_set({p2(0, 0)});
        const auto& curve = inputs.add_curve({p2(gap, 0), p2(1, 0)});
        LogCapture capture;
        const auto result = convert_and_check<Section>(inputs);
        const auto& section = result.model;

        EXPECT_EQ(section.nb_unique_vertices(), nb_unique_vertices);
        const auto warnings = capture.messages(Logger::Level::warn);
        const auto& line = section.line(curve.id());
        if (warned) {
            // Point sets come first: the corner is the reference.
            ASSERT_EQ(warnings.size(), 1u);
            // The point set's vertex is entry 0 of the colocation and is the reference, so the
            // line's vertex is the one moved onto it.
            EXPECT_EQ(warnings[0],
                      "[ModelBuilderFromUniqueVertices::set_model_unique_"
                      "vertex_point] Unique vertex 0 has cmv Line " +
                          curve.id().string() + " 0 at location [" +
                          p2(gap, 0).string() +
                          "] which is different from reference [0 0], they "
                          "will be colocalized on reference.");
            // The line's first point now sits on the corner, moved by the gap.
            EXPECT_EQ(line.mesh().point(0), p2(0, 0));
            EXPECT_TRUE(
                section.is_boundary(section.corner(point_set.id()), line));
        } else {
            EXPECT_TRUE(warnings.empty());
            // When apart, the point set's corner bounds nothing.
            EXPECT_EQ(section.nb_incidences(point_set.id()), 0u);
        }
        // The point set's corner and the line stay as they were; the line
        // ends get corners, one of them the point set's when welded.
        const auto& mappings = result.mappings;
        expect_same_ids(list_of(mappings.unchanged_components, "Corner"),
                        {point_set.id()});
        expect_same_ids(list_of(mappings.unchanged_components, "Line"),
                        {curve.id()});
        // Each end of the line gets a corner. When welded, one end uses the point set's corner, so
        // only one corner is added.
        EXPECT_EQ(list_of(mappings.added_components, "Corner").size(),
                  warned ? 1u : 2u);
        EXPECT_TRUE(list_of(mappings.added_components, "Line").empty());
        // The line keeps its vertex and edge indices, so it needs no entry.
        EXPECT_TRUE(mappings.mesh_vertices.lines.empty());
        EXPECT_TRUE(mappings.mesh_elements.lines.empty());
    }
}

// A point halfway along a line edge a bit longer than the tolerance is
// close to both ends: transitive joining would collapse the edge.
TEST(MeshesConversion, ChainOfCloseVerticesNeverCollapsesALongEdge) {
    // The entries are the point set's (6e-4, 0), then the curve's (0, 0) and (1.2e-3, 0). The
    // middle point is 6e-4 from each end, within the tolerance of 1e-3, so colocation chains all
    // three into one cluster although the edge is 1.2e-3 long. The split regroups around seeds
    // that take the points within half the tolerance, 5e-4. Every pair is at least 6e-4 apart, so
    // each point seeds its own cluster: 3 unique vertices, and a warning saying 1 + 2 = 3.
    constexpr double TOLERANCE = 1e-3;
    Inputs<2> inputs;
    inputs.add_point_set({p2(6e-4, 0)});
    const auto& curve = inputs.add_curve({p2(0, 0), p2(1.2e-3, 0)});
    LogCapture capture;
    const auto result = convert_and_check<Section>(inputs, TOLERANCE);
    const auto& section = result.model;

    EXPECT_EQ(section.nb_unique_vertices(), 3u);
    const auto& line = section.line(curve.id());
    EXPECT_EQ(line.mesh().nb_edges(), 1u);
    // The edge keeps both of its ends and its full length.
    EXPECT_DOUBLE_EQ(line.mesh().edge_length(0), 1.2e-3);
    const auto warnings = capture.messages(Logger::Level::warn);
    EXPECT_TRUE(std::any_of(
        warnings.begin(), warnings.end(), [](const std::string& message) {
            return message.find("split into 3 unique vertices") !=
                   std::string::npos;
        }));
}

TEST(MeshesConversion, ColocatedPointsOfOnePointSetBecomeOneCorner) {
    Inputs<2> inputs;
    // Points 0 and 2 coincide, so the point set yields two corners, and neither keeps the point
    // set's uuid.
    const auto& point_set =
        inputs.add_point_set({p2(0, 0), p2(1, 1), p2(0, 0)});
    const auto result = convert_and_check<Section>(inputs);
    const auto& section = result.model;
    const auto& mappings = result.mappings;

    ASSERT_EQ(section.nb_corners(), 2u);
    // The point set is tied to its two corners only through the components mapping.
    const auto& corners =
        mappings.components.at(ComponentType{"Corner"}).in2out(point_set.id());
    ASSERT_EQ(corners.size(), 2u);
    const auto& vertices = mappings.mesh_vertices.corners;
    // Vertices 0 and 2 share one corner, vertex 1 has its own.
    const auto first = vertices.in2out({point_set.id(), 0});
    EXPECT_EQ(first, vertices.in2out({point_set.id(), 2}));
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].vertex, 0u);
    EXPECT_NE(first, vertices.in2out({point_set.id(), 1}));
    EXPECT_EQ(section.corner(first[0].component_id).mesh().point(0), p2(0, 0));
    // Being split into new corners, the point set appears in none of these lists.
    EXPECT_TRUE(list_of(mappings.added_components, "Corner").empty());
    EXPECT_TRUE(list_of(mappings.unchanged_components, "Corner").empty());
    EXPECT_TRUE(list_of(mappings.removed_components, "Corner").empty());
}

TEST(MeshesConversion, TwoCubesSharingAFace) {
    Inputs<3> inputs;
    const auto left = add_box(inputs, p3(0, 0, 0), p3(1, 1, 1));
    // The shared face x = 1 is given once, with the left cube.
    const auto right = add_box(inputs, p3(1, 0, 0), p3(2, 1, 1), {0});
    const auto& shared = left[1];
    const auto result = convert_and_check<BRep>(inputs);
    const auto& brep = result.model;

    // The left box gives 6 faces and the right box 5: its x-low face at x = 1 is skipped, as it
    // coincides with the left box's x-high face, left[1]. This gives 12 corners, the 2 by 2 by 3
    // grid points; 20 lines, the 12 edges of each box less the 4 of the shared face; and 11
    // surfaces.
    EXPECT_EQ(brep.nb_corners(), 12u);
    EXPECT_EQ(brep.nb_lines(), 20u);
    EXPECT_EQ(brep.nb_surfaces(), 11u);
    ASSERT_EQ(brep.nb_blocks(), 2u);
    EXPECT_EQ(brep.nb_incidences(shared), 2u) << "bounds both blocks";
    for (const auto& block : brep.blocks()) {
        EXPECT_EQ(brep.nb_boundaries(block.id()), 6u);
    }
    ASSERT_EQ(brep.nb_model_boundaries(), 1u);
    // The model boundary is every face but the shared one: the left box without index 1, plus the
    // whole right box.
    auto outer = left;
    outer.erase(outer.begin() + 1);
    outer.insert(outer.end(), right.begin(), right.end());
    expect_same_ids(
        ids_of(brep.model_boundary_items(brep.model_boundaries()[0])), outer);
    // Each line ends on two corners, so none is a closed loop.
    for (const auto& line : brep.lines()) {
        EXPECT_EQ(brep.nb_boundaries(line.id()), 2u);
    }

    const auto& mappings = result.mappings;
    auto all = left;
    all.insert(all.end(), right.begin(), right.end());
    // The surfaces keep their uuid, while every line and corner is new; no component is split or
    // merged, so the components mapping of each type is empty.
    expect_same_ids(list_of(mappings.unchanged_components, "Surface"), all);
    expect_same_ids(list_of(mappings.added_components, "Line"),
                    ids_of(brep.lines()));
    expect_same_ids(list_of(mappings.added_components, "Corner"),
                    ids_of(brep.corners()));
    for (const auto* type : {"Corner", "Line", "Surface"}) {
        EXPECT_TRUE(list_of(mappings.removed_components, type).empty());
        EXPECT_TRUE(mappings.components.at(ComponentType{type}).empty());
    }
    // No polygon changed its index.
    EXPECT_TRUE(mappings.mesh_elements.surfaces.empty());
}

TEST(MeshesConversion, NestedCubesWithAFreeLineInside) {
    Inputs<3> inputs;
    const auto outer = add_box(inputs, p3(0, 0, 0), p3(3, 3, 3));
    const auto inner = add_box(inputs, p3(1, 1, 1), p3(2, 2, 2));
    const auto& curve = inputs.add_curve(
        {p3(1.2, 1.5, 1.5), p3(1.5, 1.5, 1.5), p3(1.8, 1.5, 1.5)});
    const auto result = convert_and_check<BRep>(inputs);
    const auto& brep = result.model;

    // The expected counts: 18 corners, 8 per box plus the curve's two ends, its middle vertex
    // being no corner; 25 lines, 12 per box plus the curve; 12 surfaces.
    EXPECT_EQ(brep.nb_corners(), 18u);
    EXPECT_EQ(brep.nb_lines(), 25u);
    EXPECT_EQ(brep.nb_surfaces(), 12u);
    ASSERT_EQ(brep.nb_blocks(), 2u);
    const auto& line = brep.line(curve.id());
    for (const auto& block : brep.blocks()) {
        const auto nb_boundaries = brep.nb_boundaries(block.id());
        // The inner block is bounded by its own 6 faces; the block between the shells is bounded
        // by both shells, 12 faces.
        if (nb_boundaries == 6) {
            // The inner cube holds the free line.
            expect_same_ids(ids_of(brep.boundaries(block)), inner);
            EXPECT_TRUE(brep.is_internal(line.id(), block.id()));
        } else {
            EXPECT_EQ(nb_boundaries, 12u) << "outer shell and inner shell";
            EXPECT_FALSE(brep.is_internal(line.id(), block.id()));
        }
    }
    ASSERT_EQ(brep.nb_model_boundaries(), 1u);
    // Only the outer shell bounds the model.
    expect_same_ids(
        ids_of(brep.model_boundary_items(brep.model_boundaries()[0])), outer);
    expect_same_ids(list_of(result.mappings.unchanged_components, "Line"),
                    {curve.id()});
}

TEST(MeshesConversion, SquaresTouchingAtOneVertex) {
    Inputs<2> inputs;
    const auto& first = inputs.add_surface(
        {p2(0, 0), p2(1, 0), p2(1, 1), p2(0, 1)}, {{0, 1, 2, 3}});
    const auto& second = inputs.add_surface(
        {p2(1, 1), p2(2, 1), p2(2, 2), p2(1, 2)}, {{0, 1, 2, 3}});
    const auto result = convert_and_check<Section>(inputs);
    const auto& section = result.model;

    // The squares meet only at (1, 1), which becomes the one corner.
    ASSERT_EQ(section.nb_corners(), 1u);
    ASSERT_EQ(section.nb_lines(), 2u);
    const auto& corner = section.corners()[0];
    EXPECT_EQ(corner.mesh().point(0), p2(1, 1));
    for (const auto& line : section.lines()) {
        // Each square's border is one loop, open at the shared vertex,
        // both of its ends on the corner.
        EXPECT_EQ(line.mesh().nb_edges(), 4u);
        // The loop of 4 edges is opened at the corner, so the corner's point appears at both ends:
        // 5 vertices.
        EXPECT_EQ(line.mesh().nb_vertices(), 5u);
        EXPECT_TRUE(section.is_internal(corner, line));
        EXPECT_EQ(section.nb_incidences(line.id()), 1u);
    }
    for (const auto* surface : {&first, &second}) {
        EXPECT_EQ(section.nb_boundaries(surface->id()), 1u);
    }
    ASSERT_EQ(section.nb_model_boundaries(), 1u);
    // The model boundary did not exist in the input, so it is listed as added.
    EXPECT_EQ(list_of(result.mappings.added_components, "ModelBoundary"),
              ids_of(section.model_boundaries()));
    expect_same_ids(list_of(result.mappings.unchanged_components, "Surface"),
                    {first.id(), second.id()});
}

// What the repair deletes is said in the record, never left to read as
// "itself": a degenerate polygon first (the others move down), a
// duplicate, a vertex no polygon uses, a zero-length line edge.
TEST(MeshesConversion, DegenerateAndDuplicatedElementsAreRecordedDeleted) {
    Inputs<2> inputs;
    // Points 0 to 3 are the unit square, points 4 and 5 extend it to x = 2, and point 6 is used by
    // no polygon. Polygon 0 repeats vertex 1, so it is degenerate. Polygon 1 is the left square.
    // Polygons 2 and 3 have the same vertices in reverse order. The curve's first edge joins two
    // equal points.
    const auto& surface = inputs.add_surface(
        {p2(0, 0), p2(1, 0), p2(1, 1), p2(0, 1), p2(2, 0), p2(2, 1), p2(5, 5)},
        {{1, 1, 4}, {0, 1, 2, 3}, {1, 4, 5, 2}, {2, 5, 4, 1}});
    const auto& curve = inputs.add_curve({p2(0, 3), p2(0, 3), p2(1, 3)});
    LogCapture capture;
    const auto result = convert_and_check<Section>(inputs);
    const auto& section = result.model;
    const auto& id = surface.id();

    ASSERT_EQ(section.nb_surfaces(), 1u);
    // The surface keeps old polygons 1 and 2 as 0 and 1, with old 3 merged into 1, and 6 vertices
    // once vertex 6 is gone.
    EXPECT_EQ(section.surface(id).mesh().nb_polygons(), 2u);
    EXPECT_EQ(section.surface(id).mesh().nb_vertices(), 6u);
    const auto& polygons = result.mappings.mesh_elements.surfaces;
    EXPECT_TRUE(polygons.is_deleted({id, 0})) << "degenerate";
    using Elements = GenericMapping<MeshElement>::OutputList;
    // Deleting polygon 0 moves each later polygon down one index.
    EXPECT_EQ(polygons.in2out({id, 1}), (Elements{{id, 0}}));
    EXPECT_EQ(polygons.in2out({id, 2}), (Elements{{id, 1}}));
    EXPECT_EQ(polygons.in2out({id, 3}), (Elements{{id, 1}}))
        << "duplicate of polygon 2";
    EXPECT_TRUE(result.mappings.mesh_vertices.surfaces.is_deleted({id, 6}))
        << "used by no polygon";
    const auto& edges = result.mappings.mesh_elements.lines;
    EXPECT_TRUE(edges.is_deleted({curve.id(), 0})) << "zero length";
    EXPECT_FALSE(edges.is_deleted({curve.id(), 1}));
    expect_same_ids(list_of(result.mappings.unchanged_components, "Surface"),
                    {id});
    // The border is one loop without corner; the curve has its two ends.
    EXPECT_EQ(section.nb_corners(), 2u);
    // The curve keeps only its second edge, from (0, 3) to (1, 3).
    ASSERT_EQ(section.nb_lines(), 2u);
    EXPECT_EQ(section.line(curve.id()).mesh().nb_edges(), 1u);

    EXPECT_TRUE(capture.contains(
        Logger::Level::info,
        "[ModelBuilderFromUniqueVertices::repair_surfaces] "
        "Deleted 1 polygons with fewer than three distinct "
        "unique vertices, 1 duplicated polygons and 1 vertices "
        "no polygon uses"));
    EXPECT_TRUE(
        capture.contains(Logger::Level::info,
                         "[ModelBuilderFromUniqueVertices::clean_line_edges] "
                         "Deleted 1 line edges joining a unique vertex to "
                         "itself"));
}

// A large soup in random order, its vertices numbered at random as a
// welded STL file gives them, is stored in space order: every polygon and
// every vertex is mapped to the one holding its points now.
TEST(MeshesConversion, ShuffledSoupIsReorderedAndMapped) {
    // A grid of (n + 1)² = 17161 points. random_numbers is a permutation of their indices, and
    // grid point (i, j) is stored at index random_numbers[j(n + 1) + i].
    constexpr index_t n = 130;
    std::mt19937 random{5};
    std::vector<index_t> random_numbers((n + 1) * (n + 1));
    std::iota(random_numbers.begin(), random_numbers.end(), 0);
    std::shuffle(random_numbers.begin(), random_numbers.end(), random);
    Points<3> points(random_numbers.size());
    for (index_t j = 0; j <= n; ++j) {
        for (index_t i = 0; i <= n; ++i) {
            points[random_numbers[j * (n + 1) + i]] = p3(i, j, 0);
        }
    }
    // The grid triangles are renumbered through the same permutation, so they still cover the
    // grid, then put in random order.
    auto triangles = testing::grid_triangles(n);
    for (auto& triangle : triangles) {
        for (auto& vertex : triangle) {
            vertex = random_numbers[vertex];
        }
    }
    std::shuffle(triangles.begin(), triangles.end(), random);
    Inputs<3> inputs;
    const auto& soup =
        inputs.add_surface(points, triangles, "OpenQuarnTriangulatedSurface3D");
    // Both orders must start incoherent, or the checks below would prove nothing.
    ASSERT_FALSE(has_spatially_coherent_polygon_order(soup));
    ASSERT_FALSE(has_coherent_vertex_order(soup));
    const auto result = convert_and_check<BRep>(inputs);

    const auto& mesh = result.model.surface(soup.id()).mesh();
    ASSERT_EQ(mesh.nb_polygons(), triangles.size());
    EXPECT_TRUE(has_spatially_coherent_polygon_order(mesh));
    EXPECT_TRUE(has_coherent_vertex_order(mesh));
    // Where a vertex or polygon of the soup is now, counting the moved.
    index_t moved = 0;
    // An input without a mapping entry is still at its own index. An input with an entry must have
    // exactly one output, and it counts as moved.
    const auto now_of = [&moved](const auto& mapping, const auto& key) {
        using Position = detail::DenseKey<std::decay_t<decltype(key)>>;
        if (!mapping.has_mapping_input(key)) {
            return Position::position(key);
        }
        const auto& outputs = mapping.in2out(key);
        EXPECT_EQ(outputs.size(), 1u);
        ++moved;
        return Position::position(outputs.front());
    };
    // Each input vertex must be found where the same point is now.
    for (index_t vertex = 0; vertex < points.size(); ++vertex) {
        const auto now = now_of(result.mappings.mesh_vertices.surfaces,
                                MeshVertex{soup.id(), vertex});
        ASSERT_EQ(mesh.point(now), points[vertex]);
    }
    // More than half of the vertices must have moved, which shows the reordering took place.
    EXPECT_GT(moved, points.size() / 2);
    moved = 0;
    for (index_t polygon = 0; polygon < triangles.size(); ++polygon) {
        const auto now = now_of(result.mappings.mesh_elements.surfaces,
                                MeshElement{soup.id(), polygon});
        // The three vertices are compared in order, so a moved polygon keeps its vertex order too.
        for (local_index_t k = 0; k < 3; ++k) {
            ASSERT_EQ(mesh.point(mesh.polygon_vertex({now, k})),
                      soup.point(soup.polygon_vertex({polygon, k})));
        }
    }
    EXPECT_GT(moved, triangles.size() / 2);
}

TEST(MeshesConversion, SingleEdgeLineInsideATriangulatedSurfaceIsSplit) {
    Inputs<2> inputs;
    // Four triangles around the centre; the line runs from the centre to
    // the lower left corner.
    const auto& surface = inputs.add_surface(
        {p2(0, 0), p2(1, 0), p2(1, 1), p2(0, 1), p2(0.5, 0.5)},
        {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}},
        "OpenQuarnTriangulatedSurface2D");
    // The curve lies on the existing edge from the centre, vertex 4, to corner 0, which triangles
    // 0 and 3 share.
    const auto& curve = inputs.add_curve({p2(0.5, 0.5), p2(0, 0)});
    const auto result = convert_and_check<Section>(inputs);
    const auto& section = result.model;

    const auto& line = section.line(curve.id());
    ASSERT_EQ(line.mesh().nb_edges(), 2u);
    ASSERT_EQ(line.mesh().nb_vertices(), 3u);
    EXPECT_TRUE(section.is_internal(line, section.surface(surface.id())));
    const auto& mesh = section.surface(surface.id()).mesh();
    // The line is split at (0.25, 0.25), and each of triangles 0 and 3 is split in two: 4 + 2 = 6
    // polygons.
    EXPECT_EQ(mesh.nb_polygons(), 6u) << "both triangles on the edge split";
    // The new line vertex and the new surface vertices share one unique
    // vertex, in the middle of the old edge.
    index_t middle = NO_ID;
    for (index_t v = 0; v < 3; ++v) {
        if (line.mesh().point(v) == p2(0.25, 0.25)) {
            middle = section.unique_vertex({line.component_id(), v});
        }
    }
    ASSERT_NE(middle, NO_ID);
    // Two surface vertices share the middle unique vertex, so the surface is cut along the line.
    EXPECT_EQ(section.component_mesh_vertices(middle, surface.id()).size(), 2u)
        << "one per side of the line";

    const auto& mappings = result.mappings;
    const auto& edges = mappings.mesh_elements.lines.in2out({curve.id(), 0});
    EXPECT_EQ(edges.size(), 2u);
    const auto& polygons = mappings.mesh_elements.surfaces;
    // Triangles 0 and 3, which lie on the edge, map to two polygons each.
    for (const index_t triangle : {0u, 3u}) {
        EXPECT_EQ(polygons.in2out({surface.id(), triangle}).size(), 2u)
            << triangle;
    }
    // The two others moved down when the split ones were cleaned away.
    for (const index_t triangle : {1u, 2u}) {
        // Triangles 1 and 2 each map to one polygon, one index lower.
        const GenericMapping<MeshElement>::OutputList moved{
            {surface.id(), triangle - 1}};
        EXPECT_EQ(polygons.in2out({surface.id(), triangle}), moved);
    }
    expect_same_ids(list_of(mappings.unchanged_components, "Line"),
                    {curve.id()});
    expect_same_ids(list_of(mappings.unchanged_components, "Surface"),
                    {surface.id()});
}

TEST(MeshesConversion, MeshesWithoutProperElementAreRemovedAndListed) {
    struct Case {
        const char* type;
        std::function<uuid(Inputs<2>&)> add;
    };
    // Each case adds a mesh with no element the model can keep: an empty point set, a curve whose
    // two vertices are welded, a triangle with two welded vertices, and a surface with points but
    // no polygon. Together with the kept curve, the points span 2 in y, so the default tolerance
    // is 2e-6 and the gaps of 1e-7 are joined.
    const std::vector<Case> cases{
        {"Corner",
         [](Inputs<2>& inputs) { return inputs.add_point_set({}).id(); }},
        {"Line",
         [](Inputs<2>& inputs) {
             // Its two vertices are welded.
             return inputs.add_curve({p2(0, 2), p2(1e-7, 2)}).id();
         }},
        {"Surface",
         [](Inputs<2>& inputs) {
             return inputs
                 .add_surface({p2(0, 2), p2(1e-7, 2), p2(1, 2)}, {{0, 1, 2}})
                 .id();
         }},
        {"Surface", [](Inputs<2>& inputs) {
             return inputs.add_surface({p2(0, 2), p2(1, 2), p2(0, 3)}, {}).id();
         }}};
    for (const auto& [type, add] : cases) {
        SCOPED_TRACE(type);
        Inputs<2> inputs;
        const auto& kept = inputs.add_curve({p2(0, 0), p2(1, 0)});
        const auto removed = add(inputs);
        LogCapture capture;
        const auto result = convert_and_check<Section>(inputs);

        // The mesh's uuid is listed as removed under its own type, and exactly one warning names
        // it.
        EXPECT_EQ(list_of(result.mappings.removed_components, type),
                  std::vector<uuid>{removed});
        const auto warnings = capture.messages(Logger::Level::warn);
        EXPECT_EQ(std::count_if(warnings.begin(), warnings.end(),
                                [&removed](const std::string& warning) {
                                    return warning.find(removed.string() +
                                                        " ") !=
                                               std::string::npos &&
                                           warning.find("it is removed") !=
                                               std::string::npos;
                                }),
                  1);
        // Only the kept curve remains, as one line with a corner at each end.
        EXPECT_TRUE(result.model.has_line(kept.id()));
        EXPECT_EQ(result.model.nb_surfaces(), 0u);
        EXPECT_EQ(result.model.nb_lines(), 1u);
        EXPECT_EQ(result.model.nb_corners(), 2u);
    }
}

// Three refusals: no vertex at all, two meshes sharing a uuid, and a tolerance that is negative,
// NaN or infinite.
TEST(MeshesConversion, BadInputIsRefused) {
    {
        Inputs<3> inputs;
        // An empty point set and an empty curve leave no vertex anywhere.
        inputs.add_point_set({});
        inputs.add_curve({});
        const auto meshes = inputs.meshes();
        testing::expect_invalid_input<QuarnConversionModelException>(
            [&meshes] {
                convert_meshes_into_brep(meshes.point_sets, meshes.curves,
                                         meshes.surfaces);
            },
            "[ModelBuilderFromUniqueVertices::check_unique_vertices] No "
            "unique vertices in input model");
    }
    {
        Inputs<2> inputs;
        const auto& curve = inputs.add_curve({p2(0, 0), p2(1, 0)});
        const auto& surface =
            inputs.add_surface({p2(0, 0), p2(1, 0), p2(0, 1)}, {{0, 1, 2}});
        // Meshes made by copy share their uuid.
        auto copy = curve.clone();
        auto builder = EdgedCurveBuilder<2>::create(*copy);
        // The copy is given the surface's uuid, so these two meshes collide.
        builder->set_id(surface.id());
        // The copy takes the place of the inputs' own curve in the call, so only the copy and the
        // surface share a uuid.
        const std::vector<std::reference_wrapper<const EdgedCurve<2>>> curves{
            *copy};
        const auto meshes = inputs.meshes();
        testing::expect_invalid_input<QuarnConversionModelException>(
            [&] {
                convert_meshes_into_section(meshes.point_sets, curves,
                                            meshes.surfaces);
            },
            "[ModelBuilderFromMeshes::build_model] Two input meshes have the "
            "uuid " +
                surface.id().string());
    }
    // NaN is refused like the negative value, as every comparison with NaN is false; infinity
    // fails the finiteness test.
    for (const auto tolerance :
         {-1e-3, std::numeric_limits<double>::quiet_NaN(),
          std::numeric_limits<double>::infinity()}) {
        Inputs<3> inputs;
        inputs.add_point_set({p3(0, 0, 0)});
        const auto meshes = inputs.meshes();
        testing::expect_invalid_input<QuarnConversionModelException>(
            [&meshes, tolerance] {
                // {tolerance} fills MeshesConversionOptions::tolerance.
                convert_meshes_into_brep(meshes.point_sets, meshes.curves,
                                         meshes.surfaces, {tolerance});
            },
            "[ModelBuilderFromMeshes::build_model] The tolerance must be a "
            "finite non-negative number, got " +
                concat(tolerance));
    }
}
} // namespace
} // namespace quarn
