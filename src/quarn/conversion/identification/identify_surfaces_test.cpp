#include <quarn/conversion/identification/identify_surfaces.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <quarn/basic/log_capture.h>
#include <quarn/basic/testing/expect_exception.h>
#include <quarn/conversion/common/quarn_conversion_exception.h>
#include <quarn/conversion/identification/corners_lines_builder.h>
#include <quarn/conversion/testing/mapping_contract.h>
#include <quarn/model/native_files.h>
#include <quarn/model/testing/model_fixtures.h>

namespace quarn {
namespace {
// A wireframe holding exactly the edges of the model's lines, each
// declared on its line: what the corner and line identification leaves
// for the surface identification to read.
template <typename Model>
class LinesWireframe : public detail::CornersLinesBuilder<Model> {
public:
    explicit LinesWireframe(Model& model)
        : detail::CornersLinesBuilder<Model>(model), model_(model) {
        build_wireframe_step();
    }

protected:
    void build_wireframe_step() override {
        for (const auto& line : model_.lines()) {
            const auto& mesh = line.mesh();
            for (index_t e = 0; e < mesh.nb_edges(); ++e) {
                const auto& ends = mesh.edge_vertices(e);
                const auto edge =
                    this->find_or_create_edge(
                            {model_.unique_vertex(
                                 {line.component_id(), ends[0]}),
                             model_.unique_vertex(
                                 {line.component_id(), ends[1]})},
                            {mesh.point(ends[0]), mesh.point(ends[1])})
                        .second;
                this->declare_line_edge(edge, line.id(), e);
            }
        }
    }

    bool is_corner(index_t) const override { return false; }

private:
    const Model& model_;
};

// A model whose unique vertex u sits at (u % 10, u / 10): 0 1 2 is the
// bottom row, 10 11 12 the next one, and so on.
template <typename Model>
struct SurfaceModel {
    static constexpr index_t dim = Model::dim;
    using Mappings = typename TypedModelMappings<Model>::type;

    SurfaceModel() {
        for (index_t u = 0; u < 40; ++u) {
            Point<dim> point;
            point.set_value(0, double(u % 10));
            point.set_value(1, double(u / 10));
            points.push_back(point);
        }
        testing::create_unique_vertices<Model>(builder, points);
    }

    // Adds a surface on polygons given by unique vertices; its mesh
    // vertices come in order of first use.
    uuid surface(const std::vector<std::vector<index_t>>& polygons,
                 const std::string& name = {},
                 const char* mesh_type = nullptr) {
        const MeshImpl impl{mesh_type ? std::string{mesh_type} : ""};
        const auto id = testing::add_surface(model, builder, points, polygons,
                                             mesh_type ? &impl : nullptr);
        if (!name.empty()) {
            builder.set_surface_name(id, name);
        }
        return id;
    }

    uuid line(const std::vector<index_t>& chain) {
        return testing::add_line(model, builder, points, chain);
    }

    // Identifies the surfaces, every current surface being initial, and
    // checks the mapping contract of the result.
    Mappings identify(bool regroup_components) {
        const auto snapshot = testing::snapshot_model(model);
        std::vector<uuid> initial;
        for (const auto& surface : model.surfaces()) {
            initial.push_back(surface.id());
        }
        LinesWireframe<Model> wireframe{model};
        Mappings mappings;
        internal::identify_surfaces(model, builder, wireframe, mappings,
                                    initial, regroup_components);
        testing::expect_step_mapping_contract(snapshot, model, mappings);
        return mappings;
    }

    // Returns the mesh vertices of `surface` on unique vertex u.
    std::vector<index_t> vertices_on(const uuid& surface, index_t u) const {
        return model.component_mesh_vertices(u, surface);
    }

    // Returns the current surface ids in model order.
    std::vector<uuid> surface_ids() const {
        std::vector<uuid> ids;
        for (const auto& surface : model.surfaces()) {
            ids.push_back(surface.id());
        }
        return ids;
    }

    std::vector<Point<dim>> points;
    Model model;
    ModelBuilder<Model> builder{model};
};

template <typename List>
std::vector<typename List::value_type> as_vector(const List& list) {
    return {list.begin(), list.end()};
}

using Vertices = std::vector<MeshVertex>;
using Elements = std::vector<MeshElement>;

template <typename Model>
class IdentifySurfacesTest : public ::testing::Test {};
using ModelTypes = ::testing::Types<Section, BRep>;
TYPED_TEST_SUITE(IdentifySurfacesTest, ModelTypes);

TYPED_TEST(IdentifySurfacesTest, LineAcrossSurfaceSplitsItInTwo) {
    SurfaceModel<TypeParam> m;
    // Two unit squares, two triangles each; mesh vertices 0 to 5 are on
    // the unique vertices 0 1 11 10 2 12.
    const auto surface =
        m.surface({{0, 1, 11}, {0, 11, 10}, {1, 2, 12}, {1, 12, 11}});
    const auto cut = m.line({1, 11});
    const auto border = m.line({0, 1, 2, 12, 11, 10, 0});
    const auto mappings = m.identify(false);

    EXPECT_FALSE(m.model.has_surface(surface));
    const auto parts = m.surface_ids();
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(
        as_vector(
            mappings.components.at(ComponentType{"Surface"}).in2out(surface)),
        parts);
    const auto& left = parts[0];
    const auto& right = parts[1];
    // Each part gets its own copy of the vertices on the cut.
    const std::vector<Vertices> vertex_images{{{left, 0}},
                                              {{left, 1}, {right, 0}},
                                              {{left, 2}, {right, 3}},
                                              {{left, 3}},
                                              {{right, 1}},
                                              {{right, 2}}};
    const auto& vertices = mappings.mesh_vertices.surfaces;
    for (index_t v = 0; v < vertex_images.size(); ++v) {
        SCOPED_TRACE(v);
        EXPECT_EQ(as_vector(vertices.in2out({surface, v})), vertex_images[v]);
    }
    EXPECT_EQ(vertices.size_in(), vertex_images.size());
    const std::vector<Elements> polygon_images{
        {{left, 0}}, {{left, 1}}, {{right, 0}}, {{right, 1}}};
    const auto& polygons = mappings.mesh_elements.surfaces;
    for (index_t p = 0; p < polygon_images.size(); ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(as_vector(polygons.in2out({surface, p})), polygon_images[p]);
    }
    EXPECT_EQ(m.vertices_on(right, 11), std::vector<index_t>{3})
        << "copies are registered on their unique vertex";
    for (const auto& part : parts) {
        EXPECT_EQ(m.model.surface(part).mesh().nb_vertices(), 4u)
            << "a line along a part's border cuts nothing more";
        EXPECT_TRUE(m.model.is_boundary(cut, part));
        EXPECT_TRUE(m.model.is_boundary(border, part));
    }
}

TYPED_TEST(IdentifySurfacesTest, DanglingLineStaysInsideAndIsCut) {
    SurfaceModel<TypeParam> m;
    // A 2 x 2 square grid of eight triangles; mesh vertex 1 is on unique
    // vertex 1, in the middle of the bottom border.
    const auto surface = m.surface({{0, 1, 11},
                                    {0, 11, 10},
                                    {1, 2, 12},
                                    {1, 12, 11},
                                    {10, 11, 21},
                                    {10, 21, 20},
                                    {11, 12, 22},
                                    {11, 22, 21}});
    const auto dangling = m.line({1, 11});
    const auto border = m.line({0, 1, 2, 12, 22, 21, 20, 10, 0});
    const auto mappings = m.identify(false);

    ASSERT_EQ(m.surface_ids(), std::vector<uuid>{surface})
        << "a line ending inside does not split the surface";
    EXPECT_FALSE(mappings.components.at(ComponentType{"Surface"})
                     .has_mapping_input(surface));
    EXPECT_TRUE(m.model.is_internal(dangling, surface));
    EXPECT_TRUE(m.model.is_boundary(border, surface));
    // The border end is cut in two, the tip is not; the polygon edges on
    // either side of the line are on the mesh border.
    EXPECT_EQ(m.vertices_on(surface, 1), (std::vector<index_t>{1, 9}));
    ASSERT_EQ(m.vertices_on(surface, 11).size(), 1u);
    const auto& mesh = m.model.surface(surface).mesh();
    index_t nb_sides = 0;
    for (const auto end : m.vertices_on(surface, 1)) {
        for (const auto& edge : mesh.polygons_from_edge_vertices(
                 end, m.vertices_on(surface, 11)[0])) {
            EXPECT_TRUE(mesh.is_edge_on_border(edge));
            ++nb_sides;
        }
    }
    EXPECT_EQ(nb_sides, 2u);
    const auto& vertices = mappings.mesh_vertices.surfaces;
    EXPECT_EQ(as_vector(vertices.in2out({surface, 1})),
              (Vertices{{surface, 1}, {surface, 9}}))
        << "the untouched initial vertex reaches both copies";
    EXPECT_EQ(vertices.size_in(), 1u);
    EXPECT_TRUE(mappings.mesh_elements.surfaces.empty());
}

TYPED_TEST(IdentifySurfacesTest, LinesInsideRebuiltPartsStayCut) {
    SurfaceModel<TypeParam> m;
    // A 3 x 3 grid of quads. The line x = 1 crosses it; the line from
    // unique vertex 2 (bottom border) to 12 ends inside the right part.
    std::vector<std::vector<index_t>> quads;
    for (index_t r = 0; r < 3; ++r) {
        for (index_t c = 0; c < 3; ++c) {
            const auto u = 10 * r + c;
            quads.push_back({u, u + 1, u + 11, u + 10});
        }
    }
    const auto surface = m.surface(quads);
    const auto crossing = m.line({1, 11, 21, 31});
    const auto dangling = m.line({2, 12});
    m.line({0, 1, 2, 3, 13, 23, 33, 32, 31, 30, 20, 10, 0});
    const auto mappings = m.identify(false);

    const auto parts = m.surface_ids();
    ASSERT_EQ(parts.size(), 2u);
    const auto& right = parts[1];
    ASSERT_EQ(m.model.surface(right).mesh().nb_polygons(), 6u);
    EXPECT_TRUE(m.model.is_boundary(crossing, right));
    EXPECT_TRUE(m.model.is_internal(dangling, right));
    // The part's mesh was rebuilt with fresh adjacency; the line inside
    // it must still be cut: two copies of its border end.
    const auto on_border_end = m.vertices_on(right, 2);
    ASSERT_EQ(on_border_end.size(), 2u);
    EXPECT_EQ(m.vertices_on(right, 12).size(), 1u);
    Vertices expected;
    for (const auto vertex : on_border_end) {
        expected.push_back({right, vertex});
    }
    EXPECT_FALSE(m.model.has_surface(surface));
    // Mesh vertex 4 of the grid is on unique vertex 2 (order of first
    // use: 0 1 11 10 2): it reaches both copies.
    EXPECT_EQ(as_vector(mappings.mesh_vertices.surfaces.in2out({surface, 4})),
              expected);
}

TYPED_TEST(IdentifySurfacesTest, IdenticalTrianglesFuse) {
    SurfaceModel<TypeParam> m;
    // The same triangle, listed in opposite orders: mesh vertices of `a`
    // on 0 1 10, of `b` on 0 10 1.
    const auto a = m.surface({{0, 1, 10}}, "a");
    const auto b = m.surface({{0, 10, 1}}, "b");
    const auto border = m.line({0, 1, 10, 0});
    const auto mappings = m.identify(false);

    const auto surfaces = m.surface_ids();
    ASSERT_EQ(surfaces.size(), 1u);
    const auto& fused = surfaces[0];
    EXPECT_EQ(m.model.surface(fused).name(), std::string_view{"a_b"});
    const auto& components = mappings.components.at(ComponentType{"Surface"});
    EXPECT_EQ(as_vector(components.in2out(a)), std::vector<uuid>{fused});
    EXPECT_EQ(as_vector(components.in2out(b)), std::vector<uuid>{fused});
    EXPECT_TRUE(m.model.is_boundary(border, fused));
    const auto& vertices = mappings.mesh_vertices.surfaces;
    const std::vector<std::pair<MeshVertex, MeshVertex>> vertex_images{
        {{a, 0}, {fused, 0}}, {{a, 1}, {fused, 1}}, {{a, 2}, {fused, 2}},
        {{b, 0}, {fused, 0}}, {{b, 1}, {fused, 2}}, {{b, 2}, {fused, 1}}};
    for (const auto& [old, now] : vertex_images) {
        SCOPED_TRACE(old.vertex);
        EXPECT_EQ(as_vector(vertices.in2out(old)), Vertices{now});
    }
    const auto& polygons = mappings.mesh_elements.surfaces;
    EXPECT_EQ(as_vector(polygons.out2in({fused, 0})),
              (Elements{{a, 0}, {b, 0}}));
}

TYPED_TEST(IdentifySurfacesTest, RegroupingMergesSurfacesAcrossFreeEdges) {
    const std::string digit = std::to_string(TypeParam::dim);
    const auto triangulated = "OpenQuarnTriangulatedSurface" + digit + "D";
    const auto polygonal = "OpenQuarnPolygonalSurface" + digit + "D";
    struct Case {
        const char* name;
        std::vector<std::vector<std::vector<index_t>>> surfaces;
        std::vector<std::string> types;
        std::vector<index_t> border;
        std::string merged_type;
        index_t nb_polygons;
        // Where polygon 0 of each surface lands in the merged mesh.
        std::vector<index_t> first_polygon_images;
    };
    const std::vector<Case> cases{
        // Two squares of two triangles meeting along 1-11.
        {"same types",
         {{{0, 1, 11}, {0, 11, 10}}, {{1, 2, 12}, {1, 12, 11}}},
         {triangulated, triangulated},
         {0, 1, 2, 12, 11, 10, 0},
         triangulated,
         4,
         {0, 2}},
        {"different types",
         {{{0, 1, 11}, {0, 11, 10}}, {{1, 2, 12, 11}}},
         {triangulated, polygonal},
         {0, 1, 2, 12, 11, 10, 0},
         polygonal,
         3,
         {0, 2}},
        // Three surfaces holding the triangle 11 12 21, each with one
        // more triangle on one of its edges: all three join, and the
        // shared triangle appears once.
        {"polygon in three surfaces",
         {{{11, 12, 21}, {12, 22, 21}},
          {{11, 12, 21}, {11, 21, 20}},
          {{11, 12, 21}, {11, 2, 12}}},
         {polygonal, polygonal, polygonal},
         {12, 22, 21, 20, 11, 2, 12},
         polygonal,
         4,
         {0, 0, 0}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        SurfaceModel<TypeParam> m;
        std::vector<uuid> olds;
        for (std::size_t s = 0; s < test.surfaces.size(); ++s) {
            olds.push_back(
                m.surface(test.surfaces[s], {}, test.types[s].c_str()));
        }
        const auto border = m.line(test.border);
        const auto mappings = m.identify(true);

        const auto surfaces = m.surface_ids();
        ASSERT_EQ(surfaces.size(), 1u);
        const auto& merged = m.model.surface(surfaces[0]);
        EXPECT_EQ(merged.mesh_type().get(), test.merged_type);
        EXPECT_EQ(merged.mesh().nb_polygons(), test.nb_polygons);
        EXPECT_TRUE(m.model.is_boundary(border, merged.id()));
        const auto& components =
            mappings.components.at(ComponentType{"Surface"});
        for (const auto& old : olds) {
            EXPECT_EQ(as_vector(components.in2out(old)),
                      std::vector<uuid>{merged.id()});
        }
        for (std::size_t s = 0; s < olds.size(); ++s) {
            EXPECT_EQ(
                as_vector(mappings.mesh_elements.surfaces.in2out({olds[s], 0})),
                (Elements{{merged.id(), test.first_polygon_images[s]}}));
        }
    }
}

TEST(IdentifySurfaces, UnorientableMergedSurfaceIsKeptWithWarning) {
    SurfaceModel<BRep> m;
    // The five-vertex Moebius band {i, i+1, i+2} (mod 5) on the unique
    // vertices 0 1 2 3 4, cut into two surfaces joined along 0-1 and 3-4.
    m.surface({{0, 1, 2}, {1, 2, 3}, {2, 3, 4}}, "m1");
    m.surface({{3, 4, 0}, {4, 0, 1}}, "m2");
    m.line({0, 2, 4, 1, 3, 0});
    LogCapture capture{Logger::Level::warn};
    m.identify(true);

    const auto surfaces = m.surface_ids();
    ASSERT_EQ(surfaces.size(), 1u);
    EXPECT_EQ(m.model.surface(surfaces[0]).mesh().nb_polygons(), 5u);
    EXPECT_TRUE(capture.contains(
        Logger::Level::warn,
        "[ModelBuilderFromUniqueVertices::create_polygonal_merged_mesh] "
        "Unorientable surface detected (m1_m2 " +
            surfaces[0].string() + ")."));
}

// Runs `action` in a fresh working directory, removed afterwards.
template <typename Action>
void in_scratch_directory(const std::string& name, Action action) {
    const auto previous = std::filesystem::current_path();
    const auto scratch =
        std::filesystem::temp_directory_path() / ("quarn_" + name);
    std::filesystem::remove_all(scratch);
    std::filesystem::create_directories(scratch);
    std::filesystem::current_path(scratch);
    action();
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(scratch);
}

TEST(IdentifySurfaces, LineBothAlongAndInsideLeavesDebugFile) {
    for (const bool save_fails : {false, true}) {
        SCOPED_TRACE(save_fails);
        in_scratch_directory("surfaces_evidence", [save_fails] {
            if (save_fails) {
                // A directory in the way: the save cannot write the file.
                std::filesystem::create_directory("error.oq_sctn");
            }
            SurfaceModel<Section> m;
            m.surface({{0, 1, 11}, {0, 11, 10}, {1, 2, 12}, {1, 12, 11}});
            // 0-1 runs along the border, 1-11 inside.
            const auto line = m.line({0, 1, 11});
            LogCapture capture{Logger::Level::warn};
            try {
                m.identify(false);
                ADD_FAILURE() << "no exception";
            } catch (const QuarnConversionModelException& error) {
                EXPECT_EQ(error.kind(), ExceptionKind::BROKEN_EXPECTATION);
                EXPECT_EQ(std::string{error.what()},
                          "[ModelBuilderFromUniqueVertices::add_line_surface_"
                          "relationships] Line with id " +
                              line.string() +
                              " has evidence of being both internal and "
                              "boundary of a surface.");
            }
            if (save_fails) {
                EXPECT_TRUE(capture.contains(Logger::Level::warn,
                                             "Could not save the model"));
            } else {
                EXPECT_EQ(load_section("error.oq_sctn").nb_lines(), 1u)
                    << "the debug file holds the model";
            }
        });
    }
}

TEST(IdentifySurfaces, BadInputAndContradictionsAreReported) {
    {
        SurfaceModel<Section> m;
        const auto surface = m.surface({{0, 1, 10}});
        m.builder.unset_unique_vertex(
            {m.model.surface(surface).component_id(), 2});
        testing::expect_invalid_input<QuarnConversionModelException>(
            [&m] { m.identify(false); },
            "[identify_surfaces] Missing unique vertex for Surface " +
                surface.string() + " vertex 2");
    }
    {
        // Three triangles on the edge 0-1, which carries no line, while
        // borders are kept: the wireframe should have had it.
        SurfaceModel<Section> m;
        m.surface({{0, 1, 10}});
        m.surface({{0, 1, 11}});
        m.surface({{1, 0, 12}});
        m.line({1, 10, 0, 11, 1, 12, 0});
        try {
            m.identify(false);
            ADD_FAILURE() << "no exception";
        } catch (const QuarnConversionModelException& error) {
            EXPECT_EQ(error.kind(), ExceptionKind::BROKEN_EXPECTATION);
            EXPECT_EQ(std::string{error.what()},
                      "[ModelBuilderFromUniqueVertices::group_surfaces_from_"
                      "common_polygon_edges] Wrong number of surface edges not "
                      "linked by lines (3, expected 1 or 2)");
        }
    }
}
} // namespace
} // namespace quarn
