// Model algorithms on large models:
// - the radial sort of every line of a BRep whose surface is a 708 x 708
//   grid (1 M triangles) carrying 10 k single-edge lines;
// - split_all_surfaces on that surface crossed by internal lines (cut
//   adjacency along every tenth grid row), at 100 k and 1 M triangles;
// - 100 k inside tests against a block bounded by a 200 k-triangle sphere.
#include <cmath>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "memory_tracker.h"
#include "triangle_grid.h"
#include <quarn/mesh/surface_mesh_builder.h>
#include <quarn/model/brep.h>
#include <quarn/model/brep_builder.h>
#include <quarn/model/brep_ray_tracing.h>
#include <quarn/model/openquarn_model_library.h>
#include <quarn/model/split_along_mesh_borders.h>
#include <quarn/model/surface_radial_sort.h>

namespace {
using quarn::index_t;

// Kept behind a unique_ptr by make_grid; surface is the id of the one grid surface the benchmarks
// read back.
struct GridModel {
    quarn::BRep brep;
    quarn::uuid surface;
};

// A grid surface of side x side squares, every mesh vertex registered on
// the unique vertex of the same index.
std::unique_ptr<GridModel> make_grid(index_t side) {
    quarn::OpenQuarnModelLibrary::initialize();
    auto model = std::make_unique<GridModel>();
    quarn::BRepBuilder builder{model->brep};
    model->surface = builder.add_surface();
    const auto id = model->brep.surface(model->surface).component_id();
    auto mesh = builder.surface_mesh_builder(model->surface);
    // row vertices per grid line: side 708 gives 709 x 709 = 502 681 mesh and unique vertices.
    const index_t row = side + 1;
    builder.create_unique_vertices(row * row);
    quarn::bench::add_triangle_grid(
        *mesh, quarn::bench::make_triangle_grid(side, false));
    // The registration loop assumes the grid added exactly row * row points, mesh vertex v lying
    // where unique vertex v is meant to be.
    for (index_t v = 0; v < row * row; ++v) {
        builder.set_unique_vertex({id, v}, v);
    }
    // Adjacencies must exist before BM_SplitAlongSurfaceBorders removes some of them.
    mesh->compute_polygon_adjacencies();
    return model;
}

void BM_RadialSortOfEveryLine(benchmark::State& state) {
    constexpr index_t side = 708;
    auto model = make_grid(side);
    quarn::BRepBuilder builder{model->brep};
    const auto& surface = model->brep.surface(model->surface);
    // A fixed seed places the 10 k lines identically on every run.
    std::mt19937 random{1};
    const index_t row = side + 1;
    for (index_t l = 0; l < 10000; ++l) {
        // Column and row are both below side, so c + 1 is on the same grid row: column 707 of row
        // 0 gives c = 707 and c + 1 = 708, the last vertex of that row. Each line is thus one
        // horizontal grid edge; two lines may land on the same edge.
        const auto c = (random() % side) + (random() % side) * row;
        const auto line = builder.add_line();
        auto mesh = builder.line_mesh_builder(line);
        const auto id = model->brep.line(line).component_id();
        // Line vertex v copies the surface point u and is registered on unique vertex u, the one
        // the surface vertex u holds, so the line shares its two unique vertices with the surface.
        for (const auto u : {c, c + 1}) {
            const auto v = mesh->create_point(surface.mesh().point(u));
            builder.set_unique_vertex({id, v}, u);
        }
        mesh->create_edge(0, 1);
        builder.add_line_surface_internal_relationship(model->brep.line(line),
                                                       surface);
    }
    // The model is built once before the loop; only the radial sorts of all lines are timed.
    for (auto _ : state) {
        index_t positions = 0;
        for (const auto& line : model->brep.lines()) {
            positions +=
                quarn::surface_radial_sort(model->brep, line).nb_positions();
        }
        benchmark::DoNotOptimize(positions);
    }
    // One item per line sorted, 10 000 per iteration.
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_RadialSortOfEveryLine)->Unit(benchmark::kMillisecond);

void BM_SplitAlongSurfaceBorders(benchmark::State& state) {
    // Argument 224 gives 2 x 224 x 224 = 100 352 triangles, 708 gives 1 002 528.
    const auto side = static_cast<index_t>(state.range(0));
    for (auto _ : state) {
        // Building the grid and cutting adjacencies are left out of the time, so only
        // split_all_surfaces is measured.
        state.PauseTiming();
        auto model = make_grid(side);
        quarn::BRepBuilder builder{model->brep};
        const auto& mesh = model->brep.surface(model->surface).mesh();
        auto mesh_builder = builder.surface_mesh_builder(model->surface);
        const index_t row = side + 1;
        // Rows j = 10, 20, ... below side: the horizontal edge from j * row + i to j * row + i + 1
        // loses its adjacency on every polygon using it, which cuts the surface along the whole
        // row. Side 224 gives 22 cut rows.
        for (index_t j = 10; j < side; j += 10) {
            for (index_t i = 0; i < side; ++i) {
                for (const auto& edge : mesh.polygons_from_edge_vertices(
                         j * row + i, j * row + i + 1)) {
                    mesh_builder->unset_polygon_adjacent(edge);
                }
            }
        }
        state.ResumeTiming();
        const auto pairs =
            quarn::detail::SplitAlongSurfaceMeshBorders<quarn::BRep>{
                model->brep, builder}
                .split_all_surfaces();
        // Reading the size keeps the split result from being discarded unused.
        benchmark::DoNotOptimize(pairs.size());
    }
    // Items are the triangles of the grid, two per square.
    state.SetItemsProcessed(state.iterations() * 2 * side * side);
}
BENCHMARK(BM_SplitAlongSurfaceBorders)
    ->Arg(224)
    ->Arg(708)
    ->Unit(benchmark::kMillisecond);

void BM_InsideBlockTests(benchmark::State& state) {
    quarn::OpenQuarnModelLibrary::initialize();
    quarn::BRep brep;
    quarn::BRepBuilder builder{brep};
    const auto& block = brep.block(builder.add_block());
    const auto& sphere = brep.surface(builder.add_surface());
    builder.add_surface_block_boundary_relationship(sphere, block);
    {
        // A UV sphere of radius 1: 316 x 317 quads cut in two, about 200 k
        // triangles.
        auto mesh = builder.surface_mesh_builder(sphere.id());
        // Rings r = 1 .. 316 of 316 points each give 99 856 points plus two poles; each sector has
        // 2 cap triangles and 2 x 315 band triangles, 632 per sector, 199 712 in all.
        constexpr index_t nb_rings = 317;
        constexpr index_t nb_sectors = 316;
        const auto north = mesh->create_point(quarn::Point<3>({0., 0., 1.}));
        for (index_t r = 1; r < nb_rings; ++r) {
            const auto theta = M_PI * r / nb_rings;
            for (index_t s = 0; s < nb_sectors; ++s) {
                const auto phi = 2 * M_PI * s / nb_sectors;
                mesh->create_point(quarn::Point<3>(
                    {std::sin(theta) * std::cos(phi),
                     std::sin(theta) * std::sin(phi), std::cos(theta)}));
            }
        }
        const auto south = mesh->create_point(quarn::Point<3>({0., 0., -1.}));
        // Point 0 is the north pole, so ring r starts at 1 + (r - 1) * nb_sectors; sector %
        // nb_sectors maps s + 1 = 316 back to 0, closing the seam. The south pole gets index 1 +
        // 316 x 316 = 99 857.
        const auto at = [](index_t ring, index_t sector) {
            return 1 + (ring - 1) * nb_sectors + sector % nb_sectors;
        };
        for (index_t s = 0; s < nb_sectors; ++s) {
            mesh->create_polygon(
                std::vector<index_t>{north, at(1, s), at(1, s + 1)});
            // The south fan lists its ring vertices in the reverse order of the north fan, so both
            // caps turn the same way as seen from outside.
            mesh->create_polygon(std::vector<index_t>{
                south, at(nb_rings - 1, s + 1), at(nb_rings - 1, s)});
            for (index_t r = 1; r + 1 < nb_rings; ++r) {
                mesh->create_polygon(std::vector<index_t>{
                    at(r, s), at(r + 1, s), at(r + 1, s + 1)});
                mesh->create_polygon(std::vector<index_t>{
                    at(r, s), at(r + 1, s + 1), at(r, s + 1)});
            }
        }
    }
    state.counters["triangles"] = sphere.mesh().nb_polygons();
    const quarn::BRepRayTracing tracing{brep};
    // Points fill the cube [-1.2, 1.2]^3, which encloses the sphere, so about 30 % of them fall
    // inside (4.19 / 13.82 of the cube volume).
    std::mt19937 random{9};
    std::uniform_real_distribution<double> coordinate{-1.2, 1.2};
    std::vector<quarn::Point<3>> points;
    for (int i = 0; i < 100000; ++i) {
        points.push_back(quarn::Point<3>(
            {coordinate(random), coordinate(random), coordinate(random)}));
    }
    for (auto _ : state) {
        index_t inside = 0;
        for (const auto& point : points) {
            inside += tracing.is_point_inside_block(point, block) ==
                              quarn::Position::inside
                          ? 1
                          : 0;
        }
        // Overwritten each iteration; the same points give the same count every time.
        state.counters["inside"] = inside;
    }
    state.SetItemsProcessed(state.iterations() * points.size());
}
BENCHMARK(BM_InsideBlockTests)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
