// Edge splits then clean():
// - a BRep whose one surface is a 708 x 708 grid of squares split into
//   triangles (1 M triangles) shared with a network of 100 lines along grid
//   rows; 100 k splits of random active surface edges, reaching the lines
//   where they run;
// - a tetrahedral solid of 55^3 cubes split into 6 tetrahedra each (about
//   1 M tetrahedra); 100 k splits of random edges of the edge list.
#include <chrono>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "memory_tracker.h"
#include "triangle_grid.h"
#include <quarn/mesh/solid_edges.h>
#include <quarn/mesh/tetrahedral_solid.h>
#include <quarn/mesh/tetrahedral_solid_builder.h>
#include <quarn/mesh/triangulated_surface_builder.h>
#include <quarn/model/brep.h>
#include <quarn/model/brep_builder.h>
#include <quarn/modifier/geometric_modifier.h>
#include <quarn/modifier/quarn_common_modifier_model_library.h>
#include <quarn/modifier/tetrahedral_solid_modifier.h>

namespace {
using quarn::index_t;

// 708 x 708 squares give 1 002 528 triangles and 709 x 709 vertices.
constexpr index_t SURFACE_SIDE = 708;
// Successful splits each iteration needs in both benchmarks.
constexpr index_t NB_SPLITS = 100000;

struct SurfaceModel {
    quarn::BRep brep;
    quarn::uuid surface;
};

std::unique_ptr<SurfaceModel> make_surface_model() {
    auto model = std::make_unique<SurfaceModel>();
    quarn::BRepBuilder builder{model->brep};
    model->surface =
        builder.add_surface(quarn::MeshImpl{"OpenQuarnTriangulatedSurface3D"});
    const auto id = model->brep.surface(model->surface).component_id();
    auto mesh = builder.surface_mesh_builder(model->surface);
    const index_t row = SURFACE_SIDE + 1;
    const auto grid = quarn::bench::make_triangle_grid(SURFACE_SIDE, false);
    builder.create_unique_vertices(row * row);
    quarn::bench::add_triangle_grid(*mesh, grid);
    for (index_t v = 0; v < row * row; ++v) {
        builder.set_unique_vertex({id, v}, v);
    }
    mesh->compute_polygon_adjacencies();
    // 100 lines on rows 3, 10, ..., 696 (j = 3 + 7 l), all inside the 709 rows; each has 709
    // points and 708 edges.
    for (index_t l = 0; l < 100; ++l) {
        const auto j = 3 + l * 7;
        const auto line = builder.add_line();
        const auto line_id = model->brep.line(line).component_id();
        auto line_mesh = builder.line_mesh_builder(line);
        for (index_t i = 0; i < row; ++i) {
            const auto v = line_mesh->create_point(
                quarn::Point<3>({double(i), double(j), 0.}));
            // Line vertex i goes on unique vertex j * row + i, the surface vertex at the same
            // place, so the line shares the unique vertices of surface row j.
            builder.set_unique_vertex({line_id, v}, j * row + i);
            if (i > 0) {
                // Points are created in order, so v - 1 is the previous point of this line.
                line_mesh->create_edge(v - 1, v);
            }
        }
    }
    return model;
}

void BM_ModelSurfaceSplits(benchmark::State& state) {
    quarn::QuarnCommonModifierModelLibrary::initialize();
    for (auto _ : state) {
        // Each iteration builds a fresh model, since the splits change it; building and modifier
        // setup are not timed.
        state.PauseTiming();
        auto model = make_surface_model();
        quarn::BRepBuilder builder{model->brep};
        quarn::BRepGeometricModifier modifier{model->brep, builder};
        const auto& surface = model->brep.surface(model->surface);
        // A fixed seed gives the same split sequence on every run.
        std::mt19937 random{3};
        state.ResumeTiming();
        index_t done = 0;
        while (done < NB_SPLITS) {
            // nb_polygons is reread each pass because splits add triangles; inactive triangles are
            // skipped without counting, so the loop runs until NB_SPLITS splits have been made.
            const index_t polygon = random() % surface.mesh().nb_polygons();
            if (!modifier.is_triangle_active(surface, polygon)) {
                continue;
            }
            // Local edge 0, 1 or 2 of the chosen triangle.
            const quarn::PolygonEdge edge{
                polygon, static_cast<quarn::local_index_t>(random() % 3)};
            const auto vertices = surface.mesh().polygon_edge_vertices(edge);
            // Each split puts its new vertex at the midpoint of the edge.
            modifier.split_edge(surface, edge,
                                (surface.mesh().point(vertices[0]) +
                                 surface.mesh().point(vertices[1])) *
                                    0.5);
            ++done;
        }
        // The polygon count before clean is read outside the timing.
        state.PauseTiming();
        const auto polygons = surface.mesh().nb_polygons();
        state.ResumeTiming();
        // clean stays in the measured time and is also timed on its own, so clean_ms gives its
        // share of the total.
        const auto start = std::chrono::steady_clock::now();
        modifier.clean();
        state.counters["clean_ms"] =
            std::chrono::duration<double, std::milli>(
                std::chrono::steady_clock::now() - start)
                .count();
        state.counters["polygons_before_clean"] = polygons;
    }
    state.SetItemsProcessed(state.iterations() * NB_SPLITS);
}
// One iteration, as each builds a model of a million triangles.
BENCHMARK(BM_ModelSurfaceSplits)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_TetrahedralSplits(benchmark::State& state) {
    quarn::QuarnCommonModifierModelLibrary::initialize();
    // side 55 gives 55^3 = 166 375 cubes, 998 250 tetrahedra and 56^3 = 175 616 points.
    constexpr index_t side = 55;
    for (auto _ : state) {
        state.PauseTiming();
        auto solid = quarn::TetrahedralSolid<3>::create();
        auto builder = quarn::TetrahedralSolidBuilder<3>::create(*solid);
        const index_t row = side + 1;
        for (index_t k = 0; k < row; ++k) {
            for (index_t j = 0; j < row; ++j) {
                for (index_t i = 0; i < row; ++i) {
                    builder->create_point(
                        quarn::Point<3>({double(i), double(j), double(k)}));
                }
            }
        }
        const auto vertex = [row](index_t i, index_t j, index_t k) {
            // Index with x fastest, then y, then z, matching the order of the point loops above.
            return (k * row + j) * row + i;
        };
        for (index_t k = 0; k < side; ++k) {
            for (index_t j = 0; j < side; ++j) {
                for (index_t i = 0; i < side; ++i) {
                    // Six tetrahedra around the diagonal 0-6 of the cube.
                    const std::array<index_t, 8> c{vertex(i, j, k),
                                                   vertex(i + 1, j, k),
                                                   vertex(i + 1, j + 1, k),
                                                   vertex(i, j + 1, k),
                                                   vertex(i, j, k + 1),
                                                   vertex(i + 1, j, k + 1),
                                                   vertex(i + 1, j + 1, k + 1),
                                                   vertex(i, j + 1, k + 1)};
                    // Corners 1, 2, 3, 7, 4, 5 form a cycle of cube corners each differing from
                    // the next in one axis, all next to the diagonal 0-6; each consecutive pair
                    // with 0 and 6 is one tetrahedron, and the six fill the cube.
                    for (const auto& [a, b] :
                         {std::pair{1, 2}, std::pair{2, 3}, std::pair{3, 7},
                          std::pair{7, 4}, std::pair{4, 5}, std::pair{5, 1}}) {
                        builder->create_tetrahedron({c[0], c[a], c[b], c[6]});
                    }
                }
            }
        }
        builder->compute_polyhedron_adjacencies();
        // Edges are enabled after adjacency; nb_edges is read once, so random edges are drawn only
        // among the edges existing before the splits.
        solid->enable_edges();
        const auto nb_edges = solid->edges().nb_edges();
        quarn::TetrahedralSolidModifier<3> modifier{*solid, *builder};
        std::mt19937 random{5};
        state.ResumeTiming();
        index_t done = 0;
        while (done < NB_SPLITS) {
            const index_t edge = random() % nb_edges;
            const auto vertices = solid->edges().edge_vertices(edge);
            // A split that throws is not counted, so the loop runs until NB_SPLITS splits succeed.
            try {
                modifier.split_edge(edge, (solid->point(vertices[0]) +
                                           solid->point(vertices[1])) *
                                              0.5);
                ++done;
            } catch (const quarn::OpenQuarnException&) {
                // Already split.
            }
        }
        const auto start = std::chrono::steady_clock::now();
        modifier.clean();
        state.counters["clean_ms"] =
            std::chrono::duration<double, std::milli>(
                std::chrono::steady_clock::now() - start)
                .count();
        // Tetrahedra left after clean.
        state.counters["tetrahedra"] = solid->nb_polyhedra();
    }
    state.SetItemsProcessed(state.iterations() * NB_SPLITS);
}
BENCHMARK(BM_TetrahedralSplits)->Unit(benchmark::kMillisecond)->Iterations(1);
} // namespace

BENCHMARK_MAIN();
