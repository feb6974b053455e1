#include <quarn/conversion/identification/split_surfaces_on_internal_lines.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <quarn/conversion/testing/mapping_contract.h>
#include <quarn/model/testing/model_fixtures.h>

namespace quarn {
namespace {
using Vertices = std::vector<MeshVertex>;

// A 2 x 2 square grid of eight triangles on the unique vertices 0 1 2,
// 3 4 5, 6 7 8 (row by row). Its mesh vertices come in order of first use:
// the middle column 1 4 7 holds mesh vertices 1 2 6.
struct Grid {
    Grid() {
        for (index_t u = 0; u < 9; ++u) {
            points.push_back(Point<2>({double(u % 3), double(u / 3)}));
        }
        testing::create_unique_vertices<Section>(builder, points);
        surface = testing::add_surface(model, builder, points,
                                       {{0, 1, 4},
                                        {0, 4, 3},
                                        {1, 2, 5},
                                        {1, 5, 4},
                                        {3, 4, 7},
                                        {3, 7, 6},
                                        {4, 5, 8},
                                        {4, 8, 7}});
    }

    // Unsets the adjacency across the middle column 1-4-7, as the surface
    // identification does along a line crossing the surface.
    void cut_middle_column() {
        const auto& mesh = model.surface(surface).mesh();
        auto mesh_builder = builder.surface_mesh_builder(surface);
        const std::vector<std::array<index_t, 2>> column{{1, 4}, {4, 7}};
        for (const auto& [a, b] : column) {
            for (const auto& edge :
                 mesh.polygons_from_edge_vertices(vertex(a), vertex(b))) {
                mesh_builder->unset_polygon_adjacent(edge);
            }
        }
    }

    // Returns the first mesh vertex on unique vertex u.
    index_t vertex(index_t u) const {
        return model.component_mesh_vertices(u, surface).at(0);
    }

    std::vector<Point<2>> points;
    Section model;
    SectionBuilder builder{model};
    uuid surface;
};

template <typename List>
Vertices as_vector(const List& list) {
    return {list.begin(), list.end()};
}

TEST(SplitSurfacesOnInternalLines, InitialVerticesReachBothCopies) {
    Grid grid;
    grid.cut_middle_column();
    const auto snapshot = testing::snapshot_model(grid.model);
    SectionMappings mappings;
    auto& mapping = mappings.mesh_vertices.surfaces;
    internal::split_surfaces_on_internal_lines(grid.model, grid.builder,
                                               mapping);
    // The copies of mesh vertices 1, 2 and 6 are appended as 9, 10, 11.
    const auto& s = grid.surface;
    EXPECT_EQ(as_vector(mapping.in2out({s, 1})), (Vertices{{s, 1}, {s, 9}}));
    EXPECT_EQ(as_vector(mapping.in2out({s, 2})), (Vertices{{s, 2}, {s, 10}}));
    EXPECT_EQ(as_vector(mapping.in2out({s, 6})), (Vertices{{s, 6}, {s, 11}}));
    EXPECT_EQ(mapping.size_in(), 3u);
    testing::expect_step_mapping_contract(snapshot, grid.model, mappings);
}

TEST(SplitSurfacesOnInternalLines, MappedAndNewVertices) {
    // The grid stands for a surface made during a reconstruction: initial
    // vertex (X, 5) became its vertex 2 (on unique vertex 4), nothing
    // leads to its others.
    const uuid initial_surface;
    const MeshVertex initial_vertex{initial_surface, 5};
    struct Case {
        const char* name;
        bool cut;
        bool initial_list_given;
        // Inputs expected besides initial_vertex.
        std::size_t nb_other_inputs;
    };
    const Case cases[] = {
        // Without a list every surface counts as initial: mesh vertices 1
        // and 6 become inputs of themselves and their copies.
        {"every surface initial", true, false, 2},
        {"initial surfaces listed", true, true, 0},
        {"nothing to cut", false, true, 0},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        Grid grid;
        if (test.cut) {
            grid.cut_middle_column();
        }
        GenericMapping<MeshVertex> mapping;
        mapping.map(initial_vertex, {grid.surface, 2});
        if (test.initial_list_given) {
            internal::split_surfaces_on_internal_lines(
                grid.model, grid.builder, mapping, {initial_surface});
        } else {
            internal::split_surfaces_on_internal_lines(grid.model, grid.builder,
                                                       mapping);
        }
        const auto expected =
            test.cut ? Vertices{{grid.surface, 2}, {grid.surface, 10}}
                     : Vertices{{grid.surface, 2}};
        EXPECT_EQ(as_vector(mapping.in2out(initial_vertex)), expected)
            << "the existing vertex stays among the outputs";
        EXPECT_EQ(mapping.size_in(), 1 + test.nb_other_inputs);
        EXPECT_EQ(grid.model.surface(grid.surface).mesh().nb_vertices(),
                  test.cut ? 12u : 9u);
    }
}
} // namespace
} // namespace quarn
