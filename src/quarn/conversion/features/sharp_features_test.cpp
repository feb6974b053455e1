/*
 * Tests add_sharp_features and remove_sharp_features on BReps and Sections built through the mesh
 * conversions: a unit cube surface made into a BRep, and polylines made into Sections. Most calls
 * go through `checked`, which snapshots the model before the operation and then checks the
 * returned mappings against that snapshot with the shared mapping contract. The tests then compare
 * component counts, the "sharp_collection" collections and the added, removed and unchanged lists
 * of the mappings. The last two tests check the message, kind and attached point of the
 * invalid-input exceptions.
 */
#include <quarn/conversion/features/sharp_features.h>

#include <algorithm>
#include <any>
#include <array>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <quarn/basic/testing/expect_exception.h>
#include <quarn/conversion/common/quarn_conversion_exception.h>
#include <quarn/conversion/features/detail/feature_collections.h>
#include <quarn/conversion/from_meshes/meshes_conversion.h>
#include <quarn/conversion/testing/mapping_contract.h>
#include <quarn/mesh/edged_curve_builder.h>
#include <quarn/mesh/triangulated_surface.h>
#include <quarn/mesh/triangulated_surface_builder.h>
#include <quarn/model/brep_builder.h>
#include <quarn/model/section_builder.h>
#include <quarn/model/testing/model_fixtures.h>

namespace quarn {
namespace {
// Keys of the per-type maps in the mappings (`components`, `added_components`,
// `removed_components`, `unchanged_components`).
const ComponentType CORNER{"Corner"};
const ComponentType LINE{"Line"};
const ComponentType SURFACE{"Surface"};

Point<2> p2(double x, double y) {
    return Point<2>({x, y});
}
Point<3> p3(double x, double y, double z) {
    return Point<3>({x, y, z});
}

// Corner, line, surface (and block) counts of a model.
template <typename Model>
std::vector<index_t> counts(const Model& model) {
    // A Section has dim 2 and gets three counts; a BRep gets a fourth, its blocks, so the cube
    // before any change reads {0, 0, 1, 1}.
    std::vector<index_t> result{model.nb_corners(), model.nb_lines(),
                                model.nb_surfaces()};
    if constexpr (Model::dim == 3) {
        result.push_back(model.nb_blocks());
    }
    return result;
}

// Ids are sorted so that two sets of components compare equal with EXPECT_EQ whatever order the
// model or the mappings list them in.
template <typename Range>
std::vector<uuid> sorted_ids(const Range& range) {
    std::vector<uuid> ids;
    for (const auto& component : range) {
        ids.push_back(component.id());
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Same as sorted_ids, but for a list of ids taken from the mappings.
template <typename List>
std::vector<uuid> sorted(const List& list) {
    std::vector<uuid> ids(list.begin(), list.end());
    std::sort(ids.begin(), ids.end());
    return ids;
}

// A type absent from the map reads as an empty list, so tests can expect "nothing listed" without
// first checking that the key exists.
const std::vector<uuid>& listed(const ComponentsPerType& lists,
                                const ComponentType& type) {
    // Static so that the returned reference stays valid after the call.
    static const std::vector<uuid> none;
    const auto it = lists.find(type);
    return it == lists.end() ? none : it->second;
}

// Runs `operation` on `model` and checks the mapping contract of its
// record.
template <typename Model, typename Operation>
auto checked(Model& model, const Operation& operation) {
    // The snapshot must be taken before the operation: the contract compares the mappings with the
    // model as it was and as it is now.
    const auto snapshot = testing::snapshot_model(model);
    auto mappings = operation(model);
    testing::expect_mapping_contract(snapshot, model, mappings);
    return mappings;
}

// The unit cube as one closed surface of 12 triangles facing out, made a
// BRep: one surface, one block, no line and no corner.
BRep cube_brep() {
    auto mesh = TriangulatedSurface<3>::create();
    {
        auto builder = TriangulatedSurfaceBuilder<3>::create(*mesh);
        // Vertex x + 2 y + 4 z.
        for (int z = 0; z < 2; ++z) {
            for (int y = 0; y < 2; ++y) {
                for (int x = 0; x < 2; ++x) {
                    builder->create_point(p3(x, y, z));
                }
            }
        }
        // Each face lists its four vertices by the index x + 2 y + 4 z. For example {0, 2, 3, 1}
        // is the z = 0 face: (0 0 0), (0 1 0), (1 1 0), (1 0 0). Its first triangle's normal is (0
        // 1 0) x (1 1 0) = (0 0 -1), which points out of the cube.
        const std::array<std::array<index_t, 4>, 6> faces{{{0, 2, 3, 1},
                                                           {4, 5, 7, 6},
                                                           {0, 1, 5, 4},
                                                           {2, 6, 7, 3},
                                                           {0, 4, 6, 2},
                                                           {1, 3, 7, 5}}};
        // Each quad is split along its diagonal a-c into two triangles, so the six faces give 12
        // triangles, all of them in one surface mesh.
        for (const auto& [a, b, c, d] : faces) {
            builder->create_triangle({a, b, c});
            builder->create_triangle({a, c, d});
        }
        builder->compute_polygon_adjacencies();
    }
    const std::vector<std::reference_wrapper<const SurfaceMesh<3>>> surfaces{
        *mesh};
    // No point or curve mesh is given, only the one surface.
    auto brep = std::move(convert_meshes_into_brep({}, {}, surfaces).model);
    // Guards the starting state the tests below depend on.
    EXPECT_EQ(counts(brep), (std::vector<index_t>{0, 0, 1, 1}));
    return brep;
}

// A Section of the polylines through `chains` of points.
Section polyline_section(const std::vector<std::vector<Point<2>>>& chains) {
    std::vector<std::unique_ptr<EdgedCurve<2>>> curves;
    std::vector<std::reference_wrapper<const EdgedCurve<2>>> refs;
    for (const auto& chain : chains) {
        curves.push_back(EdgedCurve<2>::create());
        auto builder = EdgedCurveBuilder<2>::create(*curves.back());
        // Consecutive points are joined by an edge, so a chain of n points gives n - 1 edges; a
        // chain whose last point repeats its first is closed.
        for (index_t v = 0; v < chain.size(); ++v) {
            builder->create_point(chain[v]);
            if (v > 0) {
                builder->create_edge(v - 1, v);
            }
        }
        refs.emplace_back(*curves.back());
    }
    return std::move(convert_meshes_into_section({}, refs, {}).model);
}

// The cube's faces meet at 90 degrees, which is within 100, so each of the 12 cube edges is sharp
// and splits the single surface into six faces.
TEST(AddSharpFeatures, CubeSurfaceGetsItsEdgesCornersAndFaces) {
    auto brep = cube_brep();
    const auto block = brep.blocks()[0].id();
    const auto surface = brep.surfaces()[0].id();
    const auto mappings = checked(
        brep, [](BRep& model) { return add_sharp_features(model, 100); });

    // 8 corners, 12 lines, 6 surfaces and still 1 block.
    EXPECT_EQ(counts(brep), (std::vector<index_t>{8, 12, 6, 1}));
    EXPECT_TRUE(brep.has_block(block)) << "the volume is the same";
    EXPECT_EQ(brep.nb_boundaries(block), 6u);
    for (const auto& line : brep.lines()) {
        // A cube edge is one triangle edge long and joins two faces.
        ASSERT_EQ(line.mesh().nb_edges(), 1u);
        EXPECT_DOUBLE_EQ(line.mesh().edge_length(0), 1);
        EXPECT_EQ(brep.nb_incidences(line.id()), 2u);
        EXPECT_EQ(brep.nb_boundaries(line.id()), 2u);
    }
    ASSERT_EQ(brep.nb_line_collections(), 1u);
    ASSERT_EQ(brep.nb_corner_collections(), 1u);
    const auto& lines = brep.line_collections()[0];
    const auto& corners = brep.corner_collections()[0];
    EXPECT_EQ(lines.name(), SHARP_COLLECTION_NAME);
    EXPECT_EQ(corners.name(), SHARP_COLLECTION_NAME);
    EXPECT_EQ(sorted_ids(brep.line_collection_items(lines)),
              sorted_ids(brep.lines()));
    // No corner was found on a line: the rebuilding added all eight where
    // three lines meet, and they join the collection.
    EXPECT_EQ(sorted_ids(brep.corner_collection_items(corners)),
              sorted_ids(brep.corners()));
    EXPECT_EQ(sorted(listed(mappings.added_components, CORNER)),
              sorted_ids(brep.corners()));

    // The one input surface maps to each of the six faces that replace it.
    EXPECT_EQ(sorted(mappings.components.at(SURFACE).in2out(surface)),
              sorted_ids(brep.surfaces()));
    // All 12 input triangles have a mapping to some face triangle.
    EXPECT_EQ(mappings.mesh_elements.surfaces.size_in(), 12u)
        << "every triangle went to a face";
    // The sharp lines and corners are new to the caller: nothing maps to
    // them and they are not unchanged.
    EXPECT_TRUE(mappings.components.at(LINE).empty());
    EXPECT_TRUE(mappings.components.at(CORNER).empty());
    EXPECT_TRUE(mappings.mesh_vertices.lines.empty());
    EXPECT_TRUE(mappings.mesh_elements.lines.empty());
    EXPECT_TRUE(listed(mappings.unchanged_components, LINE).empty());
    EXPECT_TRUE(listed(mappings.added_components, LINE).empty());
    EXPECT_EQ(listed(mappings.unchanged_components, ComponentType{"Block"}),
              std::vector<uuid>{block});
}

// At 80 degrees the 90-degree cube edges are not sharp, so nothing is found, no collection is made
// and the surface stays as it was.
TEST(AddSharpFeatures, BluntCubeEdgesLeaveTheModelAlone) {
    auto brep = cube_brep();
    const auto surface = brep.surfaces()[0].id();
    const auto mappings = checked(
        brep, [](BRep& model) { return add_sharp_features(model, 80); });
    EXPECT_EQ(counts(brep), (std::vector<index_t>{0, 0, 1, 1}));
    EXPECT_TRUE(brep.has_surface(surface));
    EXPECT_EQ(brep.nb_line_collections() + brep.nb_corner_collections(), 0u);
    EXPECT_EQ(listed(mappings.unchanged_components, SURFACE),
              std::vector<uuid>{surface});
}

// Adds the sharp features first, then checks that removing them restores one surface with its 12
// triangles and lists exactly the components that were added.
TEST(RemoveSharpFeatures, CubeGoesBackToOneSurface) {
    auto brep = cube_brep();
    add_sharp_features(brep, 100);
    const auto sharp_corners = sorted_ids(brep.corners());
    const auto sharp_lines = sorted_ids(brep.lines());
    // A collection of another name stays, and a line in two collections
    // named "sharp_collection" is removed once.
    BRepBuilder builder{brep};
    // The two extra collections are added after add_sharp_features, so every sharp line is in
    // three collections: the original one, `kept` and `twice`.
    const auto kept = internal::add_named_collection<BRep>(
        builder, LINE, "sharp_collection_old");
    const auto twice = internal::add_named_collection<BRep>(
        builder, LINE, SHARP_COLLECTION_NAME);
    internal::add_in_collection<BRep>(builder, LINE, sharp_lines, kept);
    internal::add_in_collection<BRep>(builder, LINE, sharp_lines, twice);

    const auto mappings =
        checked(brep, [](BRep& model) { return remove_sharp_features(model); });
    EXPECT_EQ(counts(brep), (std::vector<index_t>{0, 0, 1, 1}));
    EXPECT_EQ(brep.nb_corner_collections(), 0u);
    ASSERT_EQ(brep.nb_line_collections(), 1u);
    // Only the collection of the other name is left.
    EXPECT_EQ(brep.line_collections()[0].id(), kept);
    EXPECT_EQ(sorted(listed(mappings.removed_components, CORNER)),
              sharp_corners);
    // Each sharp line appears here once although it was in two "sharp_collection" collections.
    EXPECT_EQ(sorted(listed(mappings.removed_components, LINE)), sharp_lines);
    EXPECT_EQ(brep.surfaces()[0].mesh().nb_polygons(), 12u);
}

// The path turns by 90 degrees at (1 0): under 80 that vertex is not sharp, under 100 it is.
TEST(AddSharpFeatures, PolylineGainsACornerAtItsRightTurn) {
    const std::vector<Point<2>> turn{p2(0, 0), p2(1, 0), p2(1, 1)};
    {
        auto section = polyline_section({turn});
        const auto mappings = checked(section, [](Section& model) {
            return add_sharp_features(model, 80);
        });
        // Two end corners from the conversion, one line; with nothing found, no corner collection
        // is made.
        EXPECT_EQ(counts(section), (std::vector<index_t>{2, 1, 0}));
        EXPECT_EQ(section.nb_corner_collections(), 0u);
    }
    auto section = polyline_section({turn});
    const auto line = section.lines()[0].id();
    const auto end_corners = sorted_ids(section.corners());
    const auto mappings = checked(
        section, [](Section& model) { return add_sharp_features(model, 100); });
    // The corner at (1 0) is added and the line is cut there, giving 3 corners and 2 lines.
    EXPECT_EQ(counts(section), (std::vector<index_t>{3, 2, 0}));
    ASSERT_EQ(section.nb_corner_collections(), 1u);
    const auto items =
        section.corner_collection_items(section.corner_collections()[0]);
    ASSERT_EQ(items.size(), 1u);
    const auto sharp_corner = items[0].id();
    EXPECT_EQ(items[0].mesh().point(0), p2(1, 0));
    EXPECT_EQ(section.nb_incidences(sharp_corner), 2u);
    EXPECT_EQ(sorted(mappings.components.at(LINE).in2out(line)),
              sorted_ids(section.lines()))
        << "the line is cut in two at the corner";
    // Only the two end corners from the conversion are unchanged; the corner at the turn is new.
    EXPECT_EQ(sorted(listed(mappings.unchanged_components, CORNER)),
              end_corners)
        << "the new corner is not unchanged";
    EXPECT_FALSE(
        mappings.components.at(CORNER).has_mapping_output(sharp_corner));

    const auto removal = checked(
        section, [](Section& model) { return remove_sharp_features(model); });
    // Removing the sharp corner merges the two lines back into one.
    EXPECT_EQ(counts(section), (std::vector<index_t>{2, 1, 0}));
    EXPECT_EQ(listed(removal.removed_components, CORNER),
              std::vector<uuid>{sharp_corner});
    EXPECT_EQ(section.nb_corner_collections(), 0u);
}

// A closed square path has four 90-degree turns; the conversion already put a corner on the loop,
// and that turn must not get a second one.
TEST(AddSharpFeatures, SquareLoopGetsOneCornerPerTurn) {
    auto section =
        polyline_section({{p2(0, 0), p2(1, 0), p2(1, 1), p2(0, 1), p2(0, 0)}});
    const auto before = section.nb_corners();
    const auto mappings = checked(
        section, [](Section& model) { return add_sharp_features(model, 100); });
    EXPECT_EQ(counts(section), (std::vector<index_t>{4, 4, 0}));
    for (const auto& corner : section.corners()) {
        // Each corner's mesh vertex 0 leads to one unique vertex; counting the corner vertices at
        // that unique vertex tells whether two corners sit on the same point.
        const auto unique_vertex =
            section.unique_vertex({corner.component_id(), 0});
        index_t nb_corners = 0;
        for (const auto& vertex :
             section.component_mesh_vertices(unique_vertex)) {
            nb_corners += vertex.component_id.type() == CORNER ? 1 : 0;
        }
        EXPECT_EQ(nb_corners, 1u) << "no second corner on a turn";
    }
    // The corner the conversion put on the loop stays out of the
    // collection.
    ASSERT_EQ(section.nb_corner_collections(), 1u);
    // Only the corners added by add_sharp_features are in the collection: 4 minus those present
    // before.
    EXPECT_EQ(section.nb_items(section.corner_collections()[0].id()),
              4u - before);
}

// The angle is checked before anything else: NaN and 181 both fail with the value in the message.
// An empty BRep is refused by the rebuilding's unique-vertex check instead.
TEST(AddSharpFeatures, BadInputIsRefusedWithItsOwnMessage) {
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    testing::expect_invalid_input<QuarnConversionModelException>(
        [nan] {
            auto brep = cube_brep();
            add_sharp_features(brep, nan);
        },
        "[add_sharp_features] The angle must be between 0 and 180 degrees, "
        "not nan");
    testing::expect_invalid_input<QuarnConversionModelException>(
        [] {
            auto section = polyline_section({{p2(0, 0), p2(1, 0)}});
            add_sharp_features(section, 181);
        },
        "[add_sharp_features] The angle must be between 0 and 180 degrees, "
        "not 181");
    testing::expect_invalid_input<QuarnConversionModelException>(
        [] {
            BRep brep;
            add_sharp_features(brep, 100);
        },
        "[ModelBuilderFromUniqueVertices::check_unique_vertices] No unique "
        "vertices in input model");
}

// The meshes here are written directly through the builders, so no mesh vertex has a unique
// vertex; the exception's data carries the point of the vertex that failed.
TEST(AddSharpFeatures, VertexWithoutUniqueVertexIsNamedByItsPoint) {
    const std::string message =
        "[add_sharp_features] Missing unique vertices on input model";
    // Two triangles folded at a right angle along (0 0 0)-(1 0 0); no mesh
    // vertex is registered.
    BRep brep;
    {
        BRepBuilder builder{brep};
        const auto surface = builder.add_surface();
        auto mesh = builder.surface_mesh_builder(surface);
        for (const auto& point :
             {p3(0, 0, 0), p3(1, 0, 0), p3(0, 1, 0), p3(0, 0, 1)}) {
            mesh->create_point(point);
        }
        mesh->create_polygon({0, 1, 2});
        // The second triangle shares the edge (0 0 0)-(1 0 0) and lies in the y = 0 plane, folding
        // at 90 degrees against the first in z = 0, so under 100 that edge is sharp and its vertex
        // (0 0 0) is looked up.
        mesh->create_polygon({1, 0, 3});
        mesh->compute_polygon_adjacencies();
    }
    // ADD_FAILURE marks the test failed when the call returns instead of throwing.
    try {
        add_sharp_features(brep, 100);
        ADD_FAILURE() << "no exception";
    } catch (const QuarnConversionModelException& e) {
        EXPECT_EQ(e.kind(), ExceptionKind::INVALID_INPUT);
        EXPECT_EQ(std::string{e.what()}, message);
        EXPECT_EQ(std::any_cast<Point<3>>(e.data()), p3(0, 0, 0));
    }
    // A sharp line vertex reads its unique vertex the same way.
    Section section;
    {
        SectionBuilder builder{section};
        const auto line = builder.add_line();
        auto mesh = builder.line_mesh_builder(line);
        for (const auto& point : {p2(0, 0), p2(1, 0), p2(1, 1)}) {
            mesh->create_point(point);
        }
        mesh->create_edge(0, 1);
        mesh->create_edge(1, 2);
    }
    try {
        add_sharp_features(section, 100);
        ADD_FAILURE() << "no exception";
    } catch (const QuarnConversionModelException& e) {
        EXPECT_EQ(e.kind(), ExceptionKind::INVALID_INPUT);
        EXPECT_EQ(std::string{e.what()}, message);
        // The turn vertex at (1 0) is the sharp line vertex whose lookup fails.
        EXPECT_EQ(std::any_cast<Point<2>>(e.data()), p2(1, 0));
    }
}
} // namespace
} // namespace quarn
