/*
 * Tests the unique-vertex queries and the element searches on a small BRep. The BRep has a surface
 * of two triangles, a line on their shared edge and one tetrahedron with a facet on the first
 * triangle. Each mesh numbers its vertices differently, and the fixture registers every mesh
 * vertex on its unique vertex, so the searches must go through the unique vertices to relate the
 * components.
 */
#include <quarn/model/component_mesh_elements.h>

#include <gtest/gtest.h>

#include <quarn/mesh/tetrahedral_solid_builder.h>
#include <quarn/model/brep.h>
#include <quarn/model/brep_builder.h>
#include <quarn/model/mesh_unique_vertices.h>

namespace quarn {
namespace {
// Unique vertices 0 to 4. Surface S: triangles (0, 1, 2) and (1, 3, 2).
// Line L: the edge 1-2. Block B: the tetrahedron (0, 1, 2, 4), whose facet
// opposite 4 lies on the first triangle. Every mesh numbers its vertices
// on its own.
class ComponentMeshElementsTest : public ::testing::Test {
protected:
    // The builder is bound to the brep member, which is declared before it and so constructed
    // first.
    ComponentMeshElementsTest() : builder(brep) {
        builder.create_unique_vertices(5);
        const std::array<Point<3>, 5> points{
            Point<3>({0., 0., 0.}), Point<3>({1., 0., 0.}),
            Point<3>({0., 1., 0.}), Point<3>({1., 1., 0.}),
            Point<3>({0., 0., 1.})};

        surface = builder.add_surface();
        auto surface_builder = builder.surface_mesh_builder(surface);
        // Surface vertex i is unique vertex 3 - i.
        for (index_t i = 0; i < 4; ++i) {
            surface_builder->create_point(points[3 - i]);
            register_vertex(brep.surface(surface).component_id(), i, 3 - i);
        }
        surface_builder->create_polygon(std::vector<index_t>{3, 2, 1});
        surface_builder->create_polygon(std::vector<index_t>{2, 0, 1});

        line = builder.add_line();
        auto line_builder = builder.line_mesh_builder(line);
        // Line vertex 0 is unique vertex 2 and vertex 1 is unique vertex 1, so edge 0 runs from
        // unique vertex 2 to unique vertex 1.
        line_builder->create_point(points[2]);
        line_builder->create_point(points[1]);
        line_builder->create_edge(0, 1);
        register_vertex(brep.line(line).component_id(), 0, 2);
        register_vertex(brep.line(line).component_id(), 1, 1);

        // Block vertices 0 to 3 are created in order on unique vertices 0, 1, 2 and 4.
        block = builder.add_block(MeshImpl{"OpenQuarnTetrahedralSolid3D"});
        auto block_builder = builder.block_mesh_builder(block);
        for (const index_t u : {0, 1, 2, 4}) {
            const auto v = block_builder->create_point(points[u]);
            register_vertex(brep.block(block).component_id(), v, u);
        }
        // The generic block builder has no tetrahedron call, so it is cast to the tetrahedral
        // builder. A reference dynamic_cast throws if the mesh has another type.
        dynamic_cast<TetrahedralSolidBuilder<3>&>(*block_builder)
            .create_tetrahedron({0, 1, 2, 3});
    }

    void register_vertex(const ComponentID& id, index_t vertex,
                         index_t unique) {
        builder.set_unique_vertex({id, vertex}, unique);
    }

    BRep brep;
    BRepBuilder builder;
    uuid surface;
    uuid line;
    uuid block;
};

TEST_F(ComponentMeshElementsTest, UniqueVerticesOfElements) {
    // Edge 0 of the line gives its ends in mesh order, unique 2 then 1.
    EXPECT_EQ(edge_unique_vertices(brep, brep.line(line), 0),
              (std::array<index_t, 2>{2, 1}));
    EXPECT_EQ(polygon_unique_vertices(brep, brep.surface(surface), 1),
              (std::vector<index_t>{1, 3, 2}));
    // Edge 1 of polygon 0 runs from surface vertex 2 to surface vertex 1, which are unique
    // vertices 1 and 2.
    EXPECT_EQ(edge_unique_vertices(brep, brep.surface(surface), {0, 1}),
              (std::array<index_t, 2>{1, 2}));
    EXPECT_EQ(polyhedron_unique_vertices(brep, brep.block(block), 0),
              (std::vector<index_t>{0, 1, 2, 4}));
}

TEST_F(ComponentMeshElementsTest, EdgesOnALineEdge) {
    // The line edge joins unique vertices 2 and 1.
    const auto edges = component_mesh_edges(brep, brep.line(line), 0);
    EXPECT_EQ(edges.line_edges.at(line), (std::vector<index_t>{0}));
    // Both triangles hold the edge, in opposite directions.
    EXPECT_EQ(edges.surface_edges.at(surface),
              (std::vector<PolygonEdge>{{0, 1}, {1, 2}}));
    // Block vertices of unique vertices 2 and 1, in that order.
    EXPECT_EQ(edges.block_edges.at(block),
              (std::vector<std::array<index_t, 2>>{{2, 1}}));
    // The reversed pair {1, 2} gives the same edges, since either direction matches.
    EXPECT_EQ(detail::surface_component_mesh_edges(brep, {1, 2},
                                                   brep.surface(surface)),
              (std::vector<PolygonEdge>{{0, 1}, {1, 2}}));
    // Unique vertices 0 and 3 share no element, so no line edge is found.
    EXPECT_TRUE(component_mesh_edges(brep, {0, 3}).line_edges.empty());
}

TEST_F(ComponentMeshElementsTest, PolygonsAndFacetsOnOnePolygon) {
    // Polygon 0 is unique {0, 1, 2}, the block's facet without unique vertex 4.
    const auto polygons =
        component_mesh_polygons(brep, brep.surface(surface), 0);
    EXPECT_EQ(polygons.surface_polygons.at(surface), (std::vector<index_t>{0}));
    // The tetrahedron facet opposite local vertex 3 (unique vertex 4).
    EXPECT_EQ(polygons.block_facets.at(block),
              (std::vector<PolyhedronFacet>{{0, 3}}));
    EXPECT_EQ(block_mesh_polyhedra_from_surface_polygon(
                  brep, brep.block(block), brep.surface(surface), 0),
              (std::vector<PolyhedronFacet>{{0, 3}}));
    // Polygon 1 holds unique vertex 3, which the block lacks, so no facet matches.
    EXPECT_TRUE(block_mesh_polyhedra_from_surface_polygon(
                    brep, brep.block(block), brep.surface(surface), 1)
                    .empty());
    // The search in the other direction, from block facet 3 back to the surface, finds polygon 0.
    const auto from_facet =
        component_mesh_polygons(brep, brep.block(block), {0, 3});
    EXPECT_EQ(from_facet.surface_polygons.at(surface),
              (std::vector<index_t>{0}));
    // Facet 0 holds unique vertex 4, as every facet but facet 3 does. No surface vertex is on
    // unique vertex 4, so no polygon matches.
    EXPECT_TRUE(component_mesh_polygons(brep, brep.block(block), {0, 0})
                    .surface_polygons.empty());
}

TEST_F(ComponentMeshElementsTest, UnregisteredVertexGivesNothing) {
    // Surface vertex 0, unique vertex 3, loses its registration. It is the second vertex of
    // polygon 1, which now maps to NO_ID there.
    builder.unset_unique_vertex({brep.surface(surface).component_id(), 0});
    EXPECT_EQ(polygon_unique_vertices(brep, brep.surface(surface), 1)[1],
              NO_ID);
    // A cycle with NO_ID returns an empty result before any search, even for the polygon it came
    // from.
    EXPECT_TRUE(component_mesh_polygons(brep, brep.surface(surface), 1)
                    .surface_polygons.empty());
}
} // namespace
} // namespace quarn
