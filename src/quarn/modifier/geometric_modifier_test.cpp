/*
 * Tests the geometric modifier on both a Section (2D) and a BRep (3D), built by one shared
 * fixture. The fixture holds two triangles that share the edge between unique vertices 1 and 2, a
 * line on that edge, and in 3D a tetrahedral block. Splitting a line edge, a surface edge or a
 * triangle must reach every mesh that holds the split element and register the new unique vertex
 * in each of those meshes. The replaced elements must stay inactive until clean(), which then
 * returns old-to-new tables.
 */
#include <quarn/modifier/geometric_modifier.h>

#include <gtest/gtest.h>

#include <quarn/basic/openquarn_exception.h>
#include <quarn/mesh/tetrahedral_solid_builder.h>
#include <quarn/model/brep.h>
#include <quarn/model/brep_builder.h>
#include <quarn/model/component_mesh_elements.h>
#include <quarn/model/section.h>
#include <quarn/model/section_builder.h>

namespace quarn {
namespace {
// Keeps only the first `dimension` coordinates of the unique vertex's place, so vertex 3 is (1, 1)
// in 2D. `unique_vertex` must be below 5, because PLACES is indexed without a check.
template <index_t dimension>
Point<dimension> place(index_t unique_vertex) {
    static const std::array<std::array<double, 3>, 5> PLACES{
        {{0., 0., 0.}, {1., 0., 0.}, {0., 1., 0.}, {1., 1., 0.}, {0., 0., 1.}}};
    Point<dimension> point;
    for (index_t axis = 0; axis < dimension; ++axis) {
        point.set_value(axis, PLACES[unique_vertex][axis]);
    }
    return point;
}

// Unique vertices 0 to 3 in the plane (and 4 above it in 3D). Surfaces
// S1 = (0, 1, 2) and S2 = (1, 3, 2); line L on 1-2; in 3D a block
// B = tetrahedron (0, 1, 2, 4). Each mesh numbers its own vertices in the
// order of the unique vertices it uses.
template <typename Model>
class GeometricModifierTest : public ::testing::Test {
protected:
    static constexpr auto dim = Model::dim;
    using Builder = typename GeometricModifier<Model>::Builder;

    // Unique vertices must exist before any mesh vertex is linked to them. That is why they are
    // created first, with a fifth one, the apex 4, in 3D only.
    GeometricModifierTest() : builder(model) {
        builder.create_unique_vertices(dim == 3 ? 5 : 4);
        s1 = add_surface({0, 1, 2});
        s2 = add_surface({1, 3, 2});
        line = builder.add_line();
        auto line_builder = builder.line_mesh_builder(line);
        // Line vertices 0 and 1 are unique vertices 1 and 2, so line edge 0 lies on the edge that
        // S1 and S2 share.
        for (const index_t u : {1, 2}) {
            add_vertex(*line_builder, model.line(line).component_id(), u);
        }
        line_builder->create_edge(0, 1);
        if constexpr (dim == 3) {
            block = builder.add_block(MeshImpl{"OpenQuarnTetrahedralSolid3D"});
            auto block_builder = builder.block_mesh_builder(block);
            for (const index_t u : {0, 1, 2, 4}) {
                add_vertex(*block_builder, model.block(block).component_id(),
                           u);
            }
            // The dynamic_cast on a reference throws std::bad_cast unless the block mesh really is
            // the tetrahedral implementation requested above.
            dynamic_cast<TetrahedralSolidBuilder<3>&>(*block_builder)
                .create_tetrahedron({0, 1, 2, 3});
        }
    }

    // The mesh vertex index comes from create_point, so each mesh numbers its vertices in call
    // order before linking them to `unique_vertex`.
    template <typename MeshBuilder>
    void add_vertex(MeshBuilder& mesh_builder, const ComponentID& id,
                    index_t unique_vertex) {
        const auto vertex =
            mesh_builder.create_point(place<dim>(unique_vertex));
        builder.set_unique_vertex({id, vertex}, unique_vertex);
    }

    // Local vertices 0, 1 and 2 map to `unique_vertices` in order, so the single triangle keeps
    // that order.
    uuid add_surface(const std::array<index_t, 3>& unique_vertices) {
        const auto id = builder.add_surface(
            MeshImpl{concat("OpenQuarnTriangulatedSurface", dim, "D")});
        auto surface_builder = builder.surface_mesh_builder(id);
        for (const auto u : unique_vertices) {
            add_vertex(*surface_builder, model.surface(id).component_id(), u);
        }
        surface_builder->create_polygon(std::vector<index_t>{0, 1, 2});
        return id;
    }

    Model model;
    Builder builder;
    uuid s1;
    uuid s2;
    uuid line;
    uuid block;
};

using ModelTypes = ::testing::Types<Section, BRep>;
TYPED_TEST_SUITE(GeometricModifierTest, ModelTypes);

TYPED_TEST(GeometricModifierTest, LineSplitReachesEverySharingComponent) {
    constexpr auto dim = TestFixture::dim;
    auto& model = this->model;
    GeometricModifier<TypeParam> modifier{model, this->builder};
    const auto middle = (place<dim>(1) + place<dim>(2)) * 0.5;
    const auto info = modifier.split_edge(model.line(this->line), 0, middle);

    // The new unique vertex is appended after the existing ones: index 4 after the 4 vertices in
    // 2D, index 5 after the 5 vertices in 3D.
    const auto unique_vertex = dim == 3 ? 5u : 4u;
    EXPECT_EQ(info.unique_vertex, unique_vertex) << "appended";
    const auto& line_split = info.lines.at(this->line).at(0);
    EXPECT_EQ(line_split.split_edge, 0u);
    // The line mesh had vertices 0 and 1, so the midpoint becomes vertex 2.
    EXPECT_EQ(line_split.new_vertex, 2u);
    const auto& line_mesh = model.line(this->line).mesh();
    EXPECT_EQ(line_mesh.edges_around_vertex(2).size(), 2u)
        << "the halves are the edges around the new line vertex";
    EXPECT_EQ(line_mesh.point(2), middle);
    for (const auto& surface : {this->s1, this->s2}) {
        const auto& split = info.surfaces.at(surface).at(0);
        // Each surface had 3 vertices, so the new one is 3. Triangle 0 is replaced by two pieces,
        // and polygon 1, the first piece, is active.
        EXPECT_EQ(split.new_vertex, 3u);
        EXPECT_EQ(split.polygons.size(), 2u);
        EXPECT_FALSE(modifier.is_triangle_active(model.surface(surface), 0));
        EXPECT_TRUE(modifier.is_triangle_active(model.surface(surface), 1));
    }
    // One registration per split mesh, all on the new unique vertex.
    const auto expected_registrations = dim == 3 ? 4u : 3u;
    EXPECT_EQ(model.component_mesh_vertices(unique_vertex).size(),
              expected_registrations);
    if constexpr (dim == 3) {
        EXPECT_EQ(info.blocks.at(this->block).at(0).polyhedra.size(), 2u);
    }
    // Edge 0 of the line became inactive after the first split, so a second split of it is
    // refused.
    EXPECT_THROW(modifier.split_edge(model.line(this->line), 0, middle),
                 OpenQuarnModelException)
        << "the split edge is inactive";

    const auto mappings = modifier.clean();
    // Cleaning deletes the replaced element 0, so the pieces 1 and 2 move down to 0 and 1.
    // Vertices are never deleted, so the vertex table is the identity.
    EXPECT_EQ(mappings.elements.lines.at(this->line),
              (std::vector<index_t>{NO_ID, 0, 1}));
    EXPECT_EQ(mappings.elements.surfaces.at(this->s1),
              (std::vector<index_t>{NO_ID, 0, 1}));
    EXPECT_EQ(mappings.vertices.surfaces.at(this->s1),
              (std::vector<index_t>{0, 1, 2, 3}));
    EXPECT_EQ(model.surface(this->s1).mesh().nb_polygons(), 2u);
    // The model is conformal again on each half.
    const auto half = component_mesh_edges(model, {1, unique_vertex});
    EXPECT_EQ(half.line_edges.size(), 1u);
    EXPECT_EQ(half.surface_edges.size(), 2u);
    EXPECT_EQ(half.block_edges.size(), dim == 3 ? 1u : 0u);
}

TYPED_TEST(GeometricModifierTest, SurfaceEdgeSplitReachesTheLine) {
    constexpr auto dim = TestFixture::dim;
    auto& model = this->model;
    GeometricModifier<TypeParam> modifier{model, this->builder};
    // Edge 1 of S1 runs from its vertex 1 (unique 1) to 2 (unique 2).
    const auto info = modifier.split_edge(model.surface(this->s1),
                                          PolygonEdge{0, 1}, place<dim>(3));
    // The split S1 edge is shared by the line and by S2, so both are split with it.
    EXPECT_EQ(info.lines.at(this->line).size(), 1u);
    EXPECT_EQ(info.surfaces.size(), 2u);
}

using BRepGeometricModifierTest = GeometricModifierTest<BRep>;

// The point lies inside S1's triangle, which is split into 3. The block facet on the same vertices
// splits the tetrahedron into 3 as well. S2 does not hold that triangle, so it is left untouched.
TEST_F(BRepGeometricModifierTest, TriangleSplitReachesTheBlockFacet) {
    BRepGeometricModifier modifier{model, builder};
    const auto info =
        modifier.split_triangle(model.surface(s1), 0, Point<3>({0.2, 0.2, 0.}));
    EXPECT_EQ(info.surfaces.at(s1).at(0).polygons.size(), 3u);
    EXPECT_EQ(info.blocks.at(block).at(0).polyhedra.size(), 3u);
    EXPECT_EQ(model.component_mesh_vertices(info.unique_vertex).size(), 2u);
    EXPECT_FALSE(info.surfaces.contains(s2));
}
} // namespace
} // namespace quarn
