/*
 * Tests the native mesh format by saving meshes to an in-memory stream, loading them back and
 * comparing every part the format holds. That covers points, identity, elements, adjacency, edge
 * and facet lists, and attributes of each storage kind and value type. round_trip also saves the
 * loaded mesh again and requires the same bytes. Hand-written records check that malformed data is
 * refused with INVALID_INPUT and a message naming the problem, and that layouts are limited to
 * what their polyhedra cost on both load and save. A last test checks that every truncation and
 * every single flipped byte of a saved file is refused.
 */
#include <quarn/mesh/detail/mesh_io.h>

#include <algorithm>
#include <array>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <quarn/basic/log_capture.h>
#include <quarn/basic/openquarn_exception.h>
#include <quarn/mesh/attribute_constant.h>
#include <quarn/mesh/attribute_manager.h>
#include <quarn/mesh/attribute_sparse.h>
#include <quarn/mesh/attribute_variable.h>
#include <quarn/mesh/detail/binary_stream_reader.h>
#include <quarn/mesh/detail/binary_stream_writer.h>
#include <quarn/mesh/edged_curve.h>
#include <quarn/mesh/edged_curve_builder.h>
#include <quarn/mesh/graph.h>
#include <quarn/mesh/graph_builder.h>
#include <quarn/mesh/point_set.h>
#include <quarn/mesh/point_set_builder.h>
#include <quarn/mesh/polygonal_surface.h>
#include <quarn/mesh/polyhedral_solid.h>
#include <quarn/mesh/solid_mesh_builder.h>
#include <quarn/mesh/surface_edges.h>
#include <quarn/mesh/surface_mesh_builder.h>
#include <quarn/mesh/tetrahedral_solid.h>
#include <quarn/mesh/tetrahedral_solid_builder.h>
#include <quarn/mesh/triangulated_surface.h>

namespace quarn {
namespace {
using detail::BinaryStreamReader;
using detail::BinaryStreamWriter;
using Pair = std::array<index_t, 2>;
using Facets = std::vector<std::vector<local_index_t>>;

// ---- Serialisation helpers -------------------------------------------

std::string bytes_of(const std::function<void(BinaryStreamWriter&)>& write) {
    std::ostringstream stream;
    BinaryStreamWriter writer{stream};
    write(writer);
    // The checksum goes after the record and before the flush, so load can check it once read_mesh
    // is done.
    writer.write_checksum();
    writer.flush();
    return stream.str();
}

std::string save(const VertexSet& mesh) {
    return bytes_of([&mesh](BinaryStreamWriter& writer) {
        detail::write_mesh(writer, mesh);
    });
}

std::unique_ptr<VertexSet> load(const std::string& bytes) {
    std::istringstream stream{bytes};
    BinaryStreamReader reader{stream, bytes.size()};
    auto mesh = detail::read_mesh(reader);
    // Checked after read_mesh, so a record that parses but has a changed byte still fails here.
    reader.check_checksum();
    return mesh;
}

template <typename Mesh>
std::unique_ptr<Mesh> round_trip(const Mesh& mesh) {
    const auto bytes = save(mesh);
    auto loaded = load(bytes);
    // Saving what was loaded gives the same bytes: nothing was lost or
    // reordered that the format holds.
    EXPECT_EQ(save(*loaded), bytes);
    // read_mesh returns the base type; ownership moves from loaded to the returned pointer of the
    // saved mesh's type.
    auto* typed = dynamic_cast<Mesh*>(loaded.get());
    EXPECT_NE(typed, nullptr);
    loaded.release();
    return std::unique_ptr<Mesh>{typed};
}

// ---- Attributes -------------------------------------------------------

using ValueTypes = std::tuple<bool, int, index_t, float, double, uuid,
                              std::string, std::array<double, 2>,
                              std::array<double, 3>, std::vector<index_t>>;

// A value of type T that differs with `i`.
template <typename T>
T sample(index_t i) {
    // Each branch gives a value that changes with i, so a value read into the wrong element fails
    // the comparison.
    if constexpr (std::is_same_v<T, bool>) {
        return i % 2 == 1;
    } else if constexpr (std::is_same_v<T, uuid>) {
        // Both halves depend on i, so different i give different ids.
        return uuid::from_halves(i, ~std::uint64_t{i});
    } else if constexpr (std::is_same_v<T, std::string>) {
        // Values are bytes: no UTF-8 needed.
        return std::string{"v\xff"} + std::to_string(i);
    } else if constexpr (std::is_same_v<T, std::array<double, 2>>) {
        return {i * 0.5, -1.0 * i};
    } else if constexpr (std::is_same_v<T, std::array<double, 3>>) {
        // 1e300 and -0.0 exercise extreme and signed-zero doubles; the byte comparison in
        // round_trip catches a lost sign that == on doubles would not.
        return {i * 0.25, 1e300, -0.0};
    } else if constexpr (std::is_same_v<T, std::vector<index_t>>) {
        // Length i % 4, so every fourth value is an empty vector.
        return std::vector<index_t>(i % 4, i);
    } else if constexpr (std::is_same_v<T, int>) {
        return -static_cast<int>(i) * 1000;
    } else {
        // Covers index_t, float and double: for i = 5, index_t gives 5 / 4 + 3 = 4 and float gives
        // 4.25.
        return static_cast<T>(i) / 4 + 3;
    }
}

template <typename T>
void fill_typed(AttributeManager& manager, const std::string& suffix) {
    // The three kinds get defaults from 100, 101 and 102 and different property flags, so a
    // swapped default or property shows in the comparison.
    manager.find_or_create_attribute<ConstantAttribute, T>(
        "constant " + suffix, sample<T>(100), {true, false, false});
    auto variable = manager.find_or_create_attribute<VariableAttribute, T>(
        "variable " + suffix, sample<T>(101), {false, true, true});
    auto sparse = manager.find_or_create_attribute<SparseAttribute, T>(
        "sparse " + suffix, sample<T>(102), {true, true, false});
    // Variable values skip every third element starting at 0, so those elements keep the default;
    // sparse values are set only on even elements 0, 2, 4 and so on.
    for (index_t element = 0; element < manager.nb_elements(); ++element) {
        if (element % 3 != 0) {
            variable->set_value(element, sample<T>(element));
        }
        if (element % 2 == 0) {
            sparse->set_value(element, sample<T>(element + 7));
        }
    }
}

// Gives `manager` one attribute of each storage kind for each value type
// native files hold, with distinct properties, defaults and values.
void fill_attributes(AttributeManager& manager) {
    // The comma fold runs left to right, so the types get tags 0 to 9 in ValueTypes order: 30
    // attributes with names such as "sparse 6".
    std::apply(
        [&manager](auto... values) {
            index_t tag = 0;
            (fill_typed<decltype(values)>(manager, std::to_string(tag++)), ...);
        },
        ValueTypes{});
}

// Maps an element of the saved manager to the loaded one.
using ElementMap = std::function<index_t(index_t)>;

// The map for meshes whose elements keep their indices through a load.
index_t same_element(index_t element) {
    return element;
}

template <typename T>
void expect_same_typed(const AttributeBase& expected,
                       const AttributeBase& actual, const ElementMap& map) {
    // Returns without checking when the attribute is not of type T; expect_same_attributes tries
    // every type, so only the matching one compares values.
    const auto* source = dynamic_cast<const ReadOnlyAttribute<T>*>(&expected);
    if (source == nullptr) {
        return;
    }
    const auto* target = dynamic_cast<const ReadOnlyAttribute<T>*>(&actual);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(source->default_value(), target->default_value());
    for (index_t element = 0; element < source->nb_elements(); ++element) {
        const auto mapped = map(element);
        // Elements mapped to NO_ID have no counterpart in the loaded mesh and are skipped.
        if (mapped != NO_ID) {
            EXPECT_EQ(source->value(element), target->value(mapped))
                << "element " << element;
        }
    }
    // Which elements hold a set value shows in later edits: it must stay.
    if (const auto* sparse = dynamic_cast<const SparseAttribute<T>*>(source)) {
        std::vector<index_t> mapped;
        for (const auto element : sparse->set_elements()) {
            if (map(element) != NO_ID) {
                mapped.push_back(map(element));
            }
        }
        // Sorted because the loaded set elements are compared as a whole: they must come out
        // ascending, whatever order the map produced.
        std::sort(mapped.begin(), mapped.end());
        EXPECT_EQ(
            dynamic_cast<const SparseAttribute<T>&>(actual).set_elements(),
            mapped);
    }
}

void expect_same_attributes(const AttributeManager& expected,
                            const AttributeManager& actual,
                            const ElementMap& map = same_element) {
    // Names are compared as ordered lists, so the load must give the same name order as the saved
    // manager.
    ASSERT_EQ(expected.attribute_names(), actual.attribute_names());
    for (const auto& name : expected.attribute_names()) {
        SCOPED_TRACE(name);
        const auto source = expected.find_attribute_base(name);
        const auto target = actual.find_attribute_base(name);
        EXPECT_EQ(source->kind(), target->kind());
        EXPECT_EQ(source->type(), target->type());
        EXPECT_EQ(source->properties().assignable,
                  target->properties().assignable);
        EXPECT_EQ(source->properties().interpolable,
                  target->properties().interpolable);
        EXPECT_EQ(source->properties().transferable,
                  target->properties().transferable);
        // Tries every value type; only the type the attribute holds compares anything.
        std::apply(
            [&](auto... values) {
                (expect_same_typed<decltype(values)>(*source, *target, map),
                 ...);
            },
            ValueTypes{});
    }
}

template <index_t dimension>
void expect_same_points(const VertexSet& expected, const VertexSet& actual) {
    EXPECT_EQ(expected.impl_name(), actual.impl_name());
    EXPECT_EQ(expected.id(), actual.id());
    EXPECT_EQ(expected.name(), actual.name());
    ASSERT_EQ(expected.nb_vertices(), actual.nb_vertices());
    // A reference dynamic_cast throws if the mesh has no points of this dimension, which fails the
    // test.
    const auto& source = dynamic_cast<const MeshPoints<dimension>&>(expected);
    const auto& target = dynamic_cast<const MeshPoints<dimension>&>(actual);
    for (index_t vertex = 0; vertex < expected.nb_vertices(); ++vertex) {
        EXPECT_EQ(source.point(vertex), target.point(vertex));
    }
    expect_same_attributes(expected.vertex_attribute_manager(),
                           actual.vertex_attribute_manager());
}

template <index_t dimension>
Point<dimension> point(double x, double y, double z = 0) {
    std::array<double, dimension> coordinates{};
    coordinates[0] = x;
    coordinates[1] = y;
    // z only exists in 3D; 2D callers pass two values and the default is unused.
    if constexpr (dimension == 3) {
        coordinates[2] = z;
    }
    return Point<dimension>{coordinates};
}

// ---- Point sets, graphs, curves ---------------------------------------

TEST(MeshIoTest, PointSetsKeepIdentityPointsAndEveryAttributeKind) {
    auto mesh = PointSet<3>::create();
    auto builder = PointSetBuilder<3>::create(*mesh);
    // A name with bytes above 0x7f checks that names keep their bytes.
    builder->set_name("wells \xc3\xa9");
    for (int i = 0; i < 5; ++i) {
        // Coordinates down to 4e-300 check that tiny doubles come back exactly.
        builder->create_point(point<3>(i, -i, 1e-300 * i));
    }
    fill_attributes(mesh->vertex_attribute_manager());
    const auto loaded = round_trip(*mesh);
    expect_same_points<3>(*mesh, *loaded);

    // An empty mesh keeps its attribute definitions.
    auto empty = PointSet<2>::create();
    fill_attributes(empty->vertex_attribute_manager());
    expect_same_points<2>(*empty, *round_trip(*empty));
}

TEST(MeshIoTest, GraphsKeepEdgesUnsetEndsAndAttachmentOrder) {
    auto graph = Graph::create();
    auto builder = GraphBuilder::create(*graph);
    builder->create_vertices(4);
    builder->create_edge(0, 1);
    builder->create_edge(1, 2);
    // Edge 2 gets no end and edge 3 gets only its second end (vertex 3), so both unset-end cases
    // are saved.
    builder->create_edge();
    const auto half = builder->create_edge();
    builder->set_edge_vertex({half, 1}, 3);
    builder->create_edge(2, 3);
    // Moving an end puts it last around its new vertex: vertex 2 now
    // lists edge 1, edge 4, then edge 0, not creation order.
    builder->set_edge_vertex({0, 0}, 2);
    fill_attributes(graph->edge_attribute_manager());

    const auto loaded = round_trip(*graph);
    EXPECT_EQ(loaded->id(), graph->id());
    ASSERT_EQ(loaded->nb_edges(), graph->nb_edges());
    for (index_t edge = 0; edge < graph->nb_edges(); ++edge) {
        EXPECT_EQ(loaded->edge_vertices(edge), graph->edge_vertices(edge));
    }
    // Order around each vertex is compared position by position, since it differs from creation
    // order here.
    for (index_t vertex = 0; vertex < graph->nb_vertices(); ++vertex) {
        const auto& expected = graph->edges_around_vertex(vertex);
        const auto& actual = loaded->edges_around_vertex(vertex);
        ASSERT_EQ(actual.size(), expected.size()) << "vertex " << vertex;
        for (std::size_t k = 0; k < expected.size(); ++k) {
            EXPECT_EQ(actual[k], expected[k]) << "vertex " << vertex;
        }
    }
    expect_same_attributes(graph->edge_attribute_manager(),
                           loaded->edge_attribute_manager());
}

TEST(MeshIoTest, EdgedCurvesKeepPointsAndEdges) {
    auto curve = EdgedCurve<2>::create();
    auto builder = EdgedCurveBuilder<2>::create(*curve);
    for (int i = 0; i < 3; ++i) {
        builder->create_point(point<2>(i, i * i));
    }
    builder->create_edge(0, 1);
    builder->create_edge(1, 2);
    const auto loaded = round_trip(*curve);
    expect_same_points<2>(*curve, *loaded);
    ASSERT_EQ(loaded->nb_edges(), 2u);
    // Edge 1's vertex pair checks that ends come back in their order.
    EXPECT_EQ(loaded->edge_vertices(1), (Pair{1, 2}));
}

// ---- Surfaces ----------------------------------------------------------

template <typename Mesh>
class SurfaceIoTest : public ::testing::Test {
protected:
    // The dimension of the type parameter, used by the test body.
    static constexpr auto dimension = Mesh::dim;
};

template <index_t dimension_value, template <index_t> class MeshKind>
struct SurfaceKind {
    // Pairs a dimension with a surface template so that the typed suite runs over both.
    static constexpr index_t dim = dimension_value;
    using Mesh = MeshKind<dimension_value>;
};

using SurfaceKinds = ::testing::Types<SurfaceKind<2, PolygonalSurface>,
                                      SurfaceKind<3, PolygonalSurface>,
                                      SurfaceKind<3, TriangulatedSurface>>;
TYPED_TEST_SUITE(SurfaceIoTest, SurfaceKinds);

TYPED_TEST(SurfaceIoTest, KeepPolygonsAdjacencyEdgesAndAttributes) {
    constexpr auto dim = TestFixture::dimension;
    using Mesh = typename TypeParam::Mesh;
    auto mesh = Mesh::create();
    auto builder = SurfaceMeshBuilder<dim>::create(*mesh);
    for (const auto& xy : std::vector<std::array<double, 2>>{
             {0, 0}, {1, 0}, {1, 1}, {0, 1}, {2, 0.5}, {3, 0}, {3, 1}}) {
        builder->create_point(point<dim>(xy[0], xy[1]));
    }
    // Polygons 0 and 1 share edge 0-2; polygon 2 shares edge 1-2 with polygon 0.
    builder->create_polygon(std::vector<index_t>{0, 1, 2});
    builder->create_polygon(std::vector<index_t>{0, 2, 3});
    builder->create_polygon(std::vector<index_t>{1, 4, 2});
    // Triangulated surfaces stay all triangles and take the common-size encoding with size 3.
    if constexpr (std::is_same_v<Mesh, PolygonalSurface<dim>>) {
        // Mixed sizes take the per-polygon size encoding.
        builder->create_polygon(std::vector<index_t>{4, 5, 6, 2});
    }
    builder->compute_polygon_adjacencies();
    // One-sided adjacency stays one-sided.
    builder->unset_polygon_adjacent({1, 0});
    mesh->enable_edges();
    fill_attributes(mesh->polygon_attribute_manager());
    fill_attributes(mesh->edges().edge_attribute_manager());

    const auto loaded = round_trip(*mesh);
    expect_same_points<dim>(*mesh, *loaded);
    ASSERT_EQ(loaded->nb_polygons(), mesh->nb_polygons());
    // Adjacent edges are compared too, not only adjacent polygons.
    for (index_t polygon = 0; polygon < mesh->nb_polygons(); ++polygon) {
        EXPECT_EQ(loaded->polygon_vertices(polygon),
                  mesh->polygon_vertices(polygon));
        for (local_index_t edge = 0; edge < mesh->nb_polygon_edges(polygon);
             ++edge) {
            const PolygonEdge side{polygon, edge};
            EXPECT_EQ(loaded->polygon_adjacent(side),
                      mesh->polygon_adjacent(side));
            EXPECT_EQ(loaded->polygon_adjacent_edge(side),
                      mesh->polygon_adjacent_edge(side));
        }
    }
    EXPECT_FALSE(loaded->polygon_adjacent({1, 0}));
    EXPECT_EQ(loaded->polygon_adjacent({0, 2}), 1u);
    expect_same_attributes(mesh->polygon_attribute_manager(),
                           loaded->polygon_attribute_manager());
    ASSERT_TRUE(loaded->are_edges_enabled());
    ASSERT_EQ(loaded->edges().nb_edges(), mesh->edges().nb_edges());
    for (index_t edge = 0; edge < mesh->edges().nb_edges(); ++edge) {
        EXPECT_EQ(loaded->edges().edge_vertices(edge),
                  mesh->edges().edge_vertices(edge));
    }
    expect_same_attributes(mesh->edges().edge_attribute_manager(),
                           loaded->edges().edge_attribute_manager());
}

TEST(MeshIoTest, EditedEdgeListIsSavedAsRebuiltWithItsValues) {
    auto mesh = PolygonalSurface<3>::create();
    auto builder = SurfaceMeshBuilder<3>::create(*mesh);
    // Five points at (i % 2, i / 2, i), so vertex 4 sits at (0, 2, 4).
    for (int i = 0; i < 5; ++i) {
        builder->create_point(point<3>(i % 2, i / 2, i));
    }
    builder->create_polygon(std::vector<index_t>{0, 1, 2});
    builder->create_polygon(std::vector<index_t>{1, 3, 2});
    mesh->enable_edges();
    auto length =
        mesh->edges()
            .edge_attribute_manager()
            .find_or_create_attribute<VariableAttribute, double>("length", -1);
    // Moving vertex 0 to 4 leaves edges 0-1 and 2-0 listed though no
    // polygon uses them, and appends 4-1 and 2-4: a load cannot rebuild
    // that numbering.
    builder->set_polygon_vertex({0, 0}, 4);
    // Every edge gets 10 plus its index, so each value tells which edge it belonged to.
    for (index_t edge = 0; edge < mesh->edges().nb_edges(); ++edge) {
        length->set_value(edge, 10. + edge);
    }
    std::string bytes;
    {
        LogCapture capture{Logger::Level::warn};
        bytes = save(*mesh);
        EXPECT_TRUE(capture.contains(Logger::Level::warn, "saved renumbered"));
    }
    const auto loaded = load(bytes);
    const auto& surface = dynamic_cast<const SurfaceMesh<3>&>(*loaded);
    const auto& edges = surface.edges();
    // Edges are 0-1, 1-2, 2-0, 1-3 and 3-2, then 4-1 and 2-4: seven in all. The two isolated ones
    // are not rebuilt, which leaves five.
    EXPECT_EQ(edges.nb_edges(), mesh->edges().nb_edges() - 2);
    // Every value follows its edge.
    expect_same_attributes(
        mesh->edges().edge_attribute_manager(), edges.edge_attribute_manager(),
        [&](index_t edge) {
            // Isolated edges have no loaded counterpart; every other edge is found in the load by
            // its vertices, so its value must have followed it there.
            if (mesh->edges().is_edge_isolated(edge)) {
                return NO_ID;
            }
            return edges.edge_from_vertices(mesh->edges().edge_vertices(edge))
                .value();
        });
}

// ---- Solids ------------------------------------------------------------

// Two tetrahedra on the triangle 1-2-3, with apexes 0 and 4.
std::unique_ptr<TetrahedralSolid<3>> two_tetrahedra() {
    auto mesh = TetrahedralSolid<3>::create();
    auto builder = TetrahedralSolidBuilder<3>::create(*mesh);
    builder->create_point(point<3>(0, 0, 0));
    builder->create_point(point<3>(1, 0, 0));
    builder->create_point(point<3>(0, 1, 0));
    builder->create_point(point<3>(0, 0, 1));
    builder->create_point(point<3>(1, 1, 1));
    // Tetrahedra 0-1-2-3 and 4-1-3-2 share triangle 1-2-3; the test below expects facet 0 of each
    // to be that shared facet.
    builder->create_tetrahedron({0, 1, 2, 3});
    builder->create_tetrahedron({4, 1, 3, 2});
    builder->compute_polyhedron_adjacencies();
    return mesh;
}

// A square pyramid and two tetrahedra on two of its sides: two layouts.
std::unique_ptr<PolyhedralSolid<3>> pyramid_and_tetrahedra() {
    auto mesh = PolyhedralSolid<3>::create();
    auto builder = SolidMeshBuilder<3>::create(*mesh);
    for (const auto& xyz : std::vector<std::array<double, 3>>{{0, 0, 0},
                                                              {1, 0, 0},
                                                              {1, 1, 0},
                                                              {0, 1, 0},
                                                              {0.5, 0.5, 1},
                                                              {2, 0.5, 1},
                                                              {0.5, 2, 1}}) {
        builder->create_point(Point<3>{xyz});
    }
    // The base is 0-3-2-1 plus four sides; facet 2 is side 1-2-4, on which the first tetrahedron
    // stands.
    builder->create_polyhedron(
        std::vector<index_t>{0, 1, 2, 3, 4},
        Facets{{0, 3, 2, 1}, {0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}});
    // One facet list for both tetrahedra, so write_layouts emits two layouts: the pyramid's and
    // this one.
    const Facets tetrahedron{{1, 2, 3}, {0, 3, 2}, {0, 1, 3}, {0, 2, 1}};
    // Facet 0, locals 1-2-3, is vertices 1, 2, 4 here, which is the pyramid's facet 2.
    builder->create_polyhedron(std::vector<index_t>{5, 1, 2, 4}, tetrahedron);
    builder->create_polyhedron(std::vector<index_t>{6, 2, 3, 4}, tetrahedron);
    builder->compute_polyhedron_adjacencies();
    return mesh;
}

void expect_same_solid(const SolidMesh<3>& expected,
                       const SolidMesh<3>& actual) {
    expect_same_points<3>(expected, actual);
    ASSERT_EQ(actual.nb_polyhedra(), expected.nb_polyhedra());
    for (index_t polyhedron = 0; polyhedron < expected.nb_polyhedra();
         ++polyhedron) {
        EXPECT_EQ(actual.polyhedron_vertices(polyhedron),
                  expected.polyhedron_vertices(polyhedron));
        ASSERT_EQ(actual.nb_polyhedron_facets(polyhedron),
                  expected.nb_polyhedron_facets(polyhedron));
        for (local_index_t facet = 0;
             facet < expected.nb_polyhedron_facets(polyhedron); ++facet) {
            const PolyhedronFacet side{polyhedron, facet};
            // Local facet vertices are compared, so the layouts must rebuild each facet in its own
            // order.
            EXPECT_EQ(actual.polyhedron_facet_local_vertices(side),
                      expected.polyhedron_facet_local_vertices(side));
            EXPECT_EQ(actual.polyhedron_adjacent(side),
                      expected.polyhedron_adjacent(side));
        }
    }
    expect_same_attributes(expected.polyhedron_attribute_manager(),
                           actual.polyhedron_attribute_manager());
    ASSERT_EQ(actual.are_edges_enabled(), expected.are_edges_enabled());
    if (expected.are_edges_enabled()) {
        ASSERT_EQ(actual.edges().nb_edges(), expected.edges().nb_edges());
        for (index_t edge = 0; edge < expected.edges().nb_edges(); ++edge) {
            EXPECT_EQ(actual.edges().edge_vertices(edge),
                      expected.edges().edge_vertices(edge));
        }
        expect_same_attributes(expected.edges().edge_attribute_manager(),
                               actual.edges().edge_attribute_manager());
    }
    ASSERT_EQ(actual.are_facets_enabled(), expected.are_facets_enabled());
    if (expected.are_facets_enabled()) {
        ASSERT_EQ(actual.facets().nb_facets(), expected.facets().nb_facets());
        for (index_t facet = 0; facet < expected.facets().nb_facets();
             ++facet) {
            EXPECT_EQ(actual.facets().facet_vertices(facet),
                      expected.facets().facet_vertices(facet));
        }
        expect_same_attributes(expected.facets().facet_attribute_manager(),
                               actual.facets().facet_attribute_manager());
    }
}

TEST(MeshIoTest, SolidsKeepPolyhedraAdjacencyListsAndAttributes) {
    auto tetrahedra = two_tetrahedra();
    auto builder = TetrahedralSolidBuilder<3>::create(*tetrahedra);
    // One-sided adjacency stays one-sided.
    builder->unset_polyhedron_adjacent({1, 0});
    tetrahedra->enable_edges();
    tetrahedra->enable_facets();
    fill_attributes(tetrahedra->polyhedron_attribute_manager());
    fill_attributes(tetrahedra->edges().edge_attribute_manager());
    fill_attributes(tetrahedra->facets().facet_attribute_manager());
    const auto loaded_tetrahedra = round_trip(*tetrahedra);
    expect_same_solid(*tetrahedra, *loaded_tetrahedra);
    EXPECT_EQ(loaded_tetrahedra->polyhedron_adjacent({0, 0}), 1u);
    EXPECT_FALSE(loaded_tetrahedra->polyhedron_adjacent({1, 0}));

    auto polyhedra = pyramid_and_tetrahedra();
    // Only the facet list is enabled on the layout solid, so a disabled edge list must stay
    // disabled.
    polyhedra->enable_facets();
    fill_attributes(polyhedra->facets().facet_attribute_manager());
    const auto loaded_polyhedra = round_trip(*polyhedra);
    expect_same_solid(*polyhedra, *loaded_polyhedra);
    // Pyramid facet 2 is 1-2-4, the first tetrahedron's facet 0.
    EXPECT_EQ(loaded_polyhedra->polyhedron_adjacent({0, 2}), 1u);
}

TEST(MeshIoTest, EditedFacetListIsSavedAsRebuiltWithItsValues) {
    auto mesh = pyramid_and_tetrahedra();
    mesh->enable_facets();
    // Moving a vertex of the first tetrahedron re-lists its facets last.
    SolidMeshBuilder<3>::create(*mesh)->set_polyhedron_vertex({1, 0}, 0);
    auto mark = mesh->facets()
                    .facet_attribute_manager()
                    .find_or_create_attribute<VariableAttribute, index_t>(
                        "mark", NO_ID);
    for (index_t facet = 0; facet < mesh->facets().nb_facets(); ++facet) {
        // Each facet's mark is 100 plus its index at save time, so the mapping below shows whether
        // values followed their facets.
        mark->set_value(facet, 100 + facet);
    }
    std::string bytes;
    {
        LogCapture capture{Logger::Level::warn};
        bytes = save(*mesh);
        EXPECT_TRUE(capture.contains(Logger::Level::warn, "saved renumbered"));
    }
    const auto loaded = load(bytes);
    const auto& facets = dynamic_cast<const SolidMesh<3>&>(*loaded).facets();
    ASSERT_EQ(facets.nb_facets(), mesh->facets().nb_facets());
    // Every saved facet is looked up by its vertices in the loaded list.
    expect_same_attributes(
        mesh->facets().facet_attribute_manager(),
        facets.facet_attribute_manager(), [&](index_t facet) {
            return facets
                .facet_from_vertices(mesh->facets().facet_vertices(facet))
                .value();
        });
}

TEST(MeshIoTest, OtherAttributeTypesAreSkippedWithAWarning) {
    auto mesh = PointSet<3>::create();
    PointSetBuilder<3>::create(*mesh)->create_vertices(2);
    auto& manager = mesh->vertex_attribute_manager();
    // A pair type has no native encoding: the save warns, naming it, and leaves it out while
    // keeping the other attribute.
    manager.find_or_create_attribute<VariableAttribute, std::pair<int, int>>(
        "pairs", {1, 2});
    manager.find_or_create_attribute<VariableAttribute, double>("kept", 2.5);
    std::string bytes;
    {
        LogCapture capture{Logger::Level::warn};
        bytes = save(*mesh);
        EXPECT_TRUE(capture.contains(Logger::Level::warn, "\"pairs\""));
    }
    const auto loaded = load(bytes);
    EXPECT_EQ(loaded->vertex_attribute_manager().attribute_names(),
              std::vector<std::string>{"kept"});
}

// ---- Malformed data ----------------------------------------------------

// Writes the record start of a mesh of `kind` and dimension up to its
// vertex count.
void write_identity(BinaryStreamWriter& writer, std::uint8_t kind,
                    std::uint8_t dimension, std::string_view impl) {
    // Fields: tag, kind byte, dimension byte, implementation key, nil id and a false flag. The
    // records below pair kind 1 with point sets, 2 with graphs, 4 with triangulated surfaces and 5
    // with solids.
    writer.write_tag("MESH");
    writer.write_u8(kind);
    writer.write_u8(dimension);
    writer.write_text(impl, "key");
    writer.write_uuid(uuid{});
    writer.write_bool(false);
}

// Writes a 3D point set record of `nb_vertices` at the origin, up to its
// attribute count.
void write_points(BinaryStreamWriter& writer, std::string_view impl,
                  std::uint8_t kind, index_t nb_vertices) {
    write_identity(writer, kind, 3, impl);
    writer.write_u32(nb_vertices);
    // Three coordinates per vertex, all zero.
    for (index_t k = 0; k < 3 * nb_vertices; ++k) {
        writer.write_f64(0.);
    }
}

// Writes a point set with one attribute header, to be followed by its
// values.
void write_one_attribute(BinaryStreamWriter& writer, std::string_view name,
                         std::uint8_t kind, std::uint8_t type) {
    write_points(writer, "OpenQuarnPointSet3D", 1, 2);
    // Attribute count 1, then the name, storage kind, value type and a zero byte; the cases append
    // the values.
    writer.write_u32(1);
    writer.write_string(name);
    writer.write_u8(kind);
    writer.write_u8(type);
    writer.write_u8(0);
}

// Writes a triangulated surface of three vertices and one triangle, up to
// its adjacency codes.
void write_triangle(BinaryStreamWriter& writer,
                    const std::array<index_t, 3>& triangle) {
    write_points(writer, "OpenQuarnTriangulatedSurface3D", 4, 3);
    // Attribute count 0, one polygon and common size 3, then the three indices; callers may append
    // adjacency codes.
    writer.write_u32(0);
    writer.write_u32(1);
    writer.write_u8(3);
    writer.write_u32s(triangle);
}

// Writes a polyhedral solid of `nb_polyhedra` polyhedra on the same 255
// vertices, all of one layout of 255 facets of `facet_size` local vertices
// each (facet f starts at local vertex f and goes on by one), with every
// facet on the border, no attribute and no edge or facet list: the whole
// record.
void write_wide_polyhedra(BinaryStreamWriter& writer, index_t nb_polyhedra,
                          index_t facet_size) {
    constexpr index_t SIZE = 255;
    write_identity(writer, 5, 3, "OpenQuarnPolyhedralSolid3D");
    writer.write_u32(SIZE);
    // Coordinates vertex, vertex % 7 and vertex % 11 give distinct points.
    for (index_t vertex = 0; vertex < SIZE; ++vertex) {
        writer.write_f64(vertex);
        writer.write_f64(vertex % 7);
        writer.write_f64(vertex % 11);
    }
    // No vertex attribute, then the polyhedron count, encoding 1 and a table of one layout.
    writer.write_u32(0);
    writer.write_u32(nb_polyhedra);
    writer.write_u8(1);
    writer.write_u32(1);
    // A layout of 255 vertices and 255 facets. Facet f lists f, f + 1 and so on, modulo 255, so
    // with size 10 facet 254 is 254, 0, 1, ..., 8.
    writer.write_u8(SIZE);
    writer.write_u8(SIZE);
    for (index_t facet = 0; facet < SIZE; ++facet) {
        writer.write_u8(static_cast<std::uint8_t>(facet_size));
        for (index_t k = 0; k < facet_size; ++k) {
            writer.write_u8(static_cast<std::uint8_t>((facet + k) % SIZE));
        }
    }
    std::vector<index_t> vertices(SIZE);
    for (index_t vertex = 0; vertex < SIZE; ++vertex) {
        vertices[vertex] = vertex;
    }
    for (index_t polyhedron = 0; polyhedron < nb_polyhedra; ++polyhedron) {
        // Every polyhedron uses layout 0 and vertices 0 to 254.
        writer.write_varint(0);
        writer.write_u32s(vertices);
    }
    // One zero code per facet, 255 per polyhedron.
    for (index_t side = 0; side < nb_polyhedra * SIZE; ++side) {
        writer.write_signed_varint(0);
    }
    // No polyhedron attribute, and both list flags false.
    writer.write_u32(0);
    writer.write_bool(false);
    writer.write_bool(false);
}

struct MalformedCase {
    const char* fragment;
    std::function<void(BinaryStreamWriter&)> write;
};

TEST(MeshIoTest, MalformedRecordsAreRefusedWithTheirProblem) {
    // Each case writes a record up to its flaw and expects the load to name it in the message.
    const std::vector<MalformedCase> cases{
        {"Unknown mesh kind 9",
         [](BinaryStreamWriter& w) { write_identity(w, 9, 3, "x"); }},
        {"Unknown mesh implementation key",
         [](BinaryStreamWriter& w) { write_identity(w, 1, 3, "NoSuchMesh"); }},
        {"not the mesh kind the data announces",
         [](BinaryStreamWriter& w) {
             write_identity(w, 4, 3, "OpenQuarnPointSet3D");
         }},
        {"not the plain graph",
         [](BinaryStreamWriter& w) {
             write_identity(w, 2, 0, "OpenQuarnEdgedCurve3D");
         }},
        {"announces 4294967294 vertices",
         [](BinaryStreamWriter& w) {
             write_identity(w, 1, 3, "OpenQuarnPointSet3D");
             // Nothing follows the count, so the announced vertices cannot fit the data.
             w.write_u32(NO_ID - 1);
         }},
        {"non-finite coordinate",
         [](BinaryStreamWriter& w) {
             write_identity(w, 1, 3, "OpenQuarnPointSet3D");
             w.write_u32(1);
             w.write_f64(std::numeric_limits<double>::quiet_NaN());
             w.write_f64(0);
             w.write_f64(0);
         }},
        {"Polygon 0 uses vertex 7, out of range",
         [](BinaryStreamWriter& w) {
             write_triangle(w, {0, 1, 7});
         }},
        {"Side 0 of element 0 names an adjacent element out of range",
         [](BinaryStreamWriter& w) {
             write_triangle(w, {0, 1, 2});
             w.write_signed_varint(5);
         }},
        {"Invalid boolean 2",
         [](BinaryStreamWriter& w) {
             write_one_attribute(w, "flag", 0, 0);
             // The value byte 2 is refused as a boolean.
             w.write_u8(2);
         }},
        {"Unknown value type 42",
         [](BinaryStreamWriter& w) { write_one_attribute(w, "x", 0, 42); }},
        {"Unknown storage kind 3",
         [](BinaryStreamWriter& w) { write_one_attribute(w, "x", 3, 0); }},
        {"Invalid UTF-8 in an attribute name",
         [](BinaryStreamWriter& w) {
             write_one_attribute(w, "\xc0\x80", 0, 0);
         }},
        {"sets element 1 out of order",
         [](BinaryStreamWriter& w) {
             // Two set entries both name element 1; the repeat is refused as out of order, so
             // sparse elements must strictly rise.
             write_one_attribute(w, "sparse", 2, 2);
             w.write_u32(0);
             w.write_u32(2);
             for (const index_t element : {1, 1}) {
                 w.write_u32(element);
                 w.write_u32(5);
             }
         }},
        {"lists edge end code 1",
         [](BinaryStreamWriter& w) {
             write_identity(w, 2, 0, "OpenQuarnGraph");
             w.write_u32(2);
             w.write_u32(0);
             w.write_u32(1);
             w.write_u32s(std::vector<index_t>{0, 1});
             w.write_varint(1);
             w.write_varint(1);
         }},
        // A 148 KB record whose polyhedra would each walk 65025 facet
        // vertices: loading it took seconds and 150 MB.
        {"Layout 0 has 65025 facet vertices for 255 vertices and 255 "
         "facets, more than the limit of 2550",
         [](BinaryStreamWriter& w) { write_wide_polyhedra(w, 60, 255); }},
        {"Polyhedron encoding 1 does not suit",
         [](BinaryStreamWriter& w) {
             // Four vertices, no attribute, one polyhedron, then encoding 1 for a tetrahedral
             // implementation. The 32 bytes of room exceed the 20 a polyhedron needs at least, so
             // the encoding check is what fails.
             write_points(w, "OpenQuarnTetrahedralSolid3D", 5, 4);
             w.write_u32(0);
             w.write_u32(1);
             w.write_u8(1);
             // Room for the polyhedron the count announces.
             w.write_u32s(std::vector<index_t>(8, 0));
         }},
    };
    // Every case must throw an OpenQuarnMeshException of kind INVALID_INPUT whose message contains
    // the fragment; returning normally counts as a failure.
    for (const auto& malformed : cases) {
        SCOPED_TRACE(malformed.fragment);
        const auto bytes = bytes_of(malformed.write);
        try {
            load(bytes);
            ADD_FAILURE() << "no exception";
        } catch (const OpenQuarnMeshException& e) {
            EXPECT_EQ(e.kind(), ExceptionKind::INVALID_INPUT);
            EXPECT_NE(std::string{e.what()}.find(malformed.fragment),
                      std::string::npos)
                << e.what();
        }
    }
}

TEST(MeshIoTest, LayoutsAreLimitedToWhatTheirPolyhedraCost) {
    // At the limit: ten local vertices a facet.
    const auto at_limit =
        bytes_of([](BinaryStreamWriter& w) { write_wide_polyhedra(w, 3, 10); });
    // 255 facets of 10 make 2550, exactly max_facet_vertices(255, 255), so this loads; 11 per
    // facet gives 2805 and throws.
    const auto loaded = load(at_limit);
    const auto& solid = dynamic_cast<const SolidMesh<3>&>(*loaded);
    EXPECT_EQ(solid.nb_polyhedra(), 3u);
    // The last facet of the last polyhedron kept all ten vertices.
    EXPECT_EQ(solid.nb_polyhedron_facet_vertices({2, 254}), 10u);
    EXPECT_THROW(load(bytes_of([](BinaryStreamWriter& w) {
                     write_wide_polyhedra(w, 3, 11);
                 })),
                 OpenQuarnMeshException);

    // Saving refuses what loading would refuse.
    auto wide = PolyhedralSolid<3>::create();
    auto builder = SolidMeshBuilder<3>::create(*wide);
    std::vector<index_t> vertices;
    for (index_t vertex = 0; vertex < 255; ++vertex) {
        vertices.push_back(
            builder->create_point(Point<3>{{1. * vertex, 0, 0}}));
    }
    Facets facets(255);
    for (index_t facet = 0; facet < 255; ++facet) {
        for (index_t k = 0; k < 11; ++k) {
            facets[facet].push_back(
                static_cast<local_index_t>((facet + k) % 255));
        }
    }
    // The builder accepts the polyhedron; only the save refuses it.
    builder->create_polyhedron(vertices, facets);
    try {
        save(*wide);
        ADD_FAILURE() << "no exception";
    } catch (const OpenQuarnMeshException& e) {
        EXPECT_EQ(e.kind(), ExceptionKind::INVALID_INPUT);
        // rfind at position 0 checks that the message begins with the prefix.
        EXPECT_EQ(std::string{e.what()}.rfind(
                      "[write_mesh] Polyhedron 0 of mesh ", 0),
                  0u)
            << e.what();
        EXPECT_NE(std::string{e.what()}.find(
                      "has 2805 facet vertices for 255 vertices and 255 "
                      "facets, more than native files hold (2550)"),
                  std::string::npos)
            << e.what();
    }
}

TEST(MeshIoTest, EveryTruncationAndEveryFlippedByteIsRefused) {
    auto mesh = pyramid_and_tetrahedra();
    mesh->enable_edges();
    auto& manager = mesh->vertex_attribute_manager();
    manager.find_or_create_attribute<VariableAttribute, std::string>("name",
                                                                     "v");
    manager
        .find_or_create_attribute<SparseAttribute, std::vector<index_t>>("list",
                                                                         {1, 2})
        ->set_value(3, {4, 5, 6});
    const auto bytes = save(*mesh);
    // Every proper prefix, from empty up to one byte short, must throw.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        EXPECT_THROW(load(bytes.substr(0, cut)), OpenQuarnMeshException);
    }
    // The checksum catches what the structure checks let through.
    for (std::size_t position = 0; position < bytes.size(); ++position) {
        SCOPED_TRACE(position);
        auto corrupted = bytes;
        // Each byte is changed on its own by XOR 0x21, which always alters it, and each such file
        // must throw.
        corrupted[position] = static_cast<char>(corrupted[position] ^ 0x21);
        EXPECT_THROW(load(corrupted), OpenQuarnMeshException);
    }
}
} // namespace
} // namespace quarn
