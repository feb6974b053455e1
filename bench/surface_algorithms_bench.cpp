// Connected parts and orientation repair on triangulated surfaces of space:
// a grid of side x side squares, each cut into two triangles (side 708:
// 1 M triangles on about 500 k vertices), half of them reversed at random.
// The triangles come row by row, as a mesher writes them, or shuffled
// (second argument 1) so that neighbours are far apart in memory. Time
// per triangle should not grow with the size beyond cache effects.
#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <utility>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "memory_tracker.h"
#include "triangle_grid.h"
#include <quarn/mesh/openquarn_mesh_library.h>
#include <quarn/mesh/repair_polygon_orientations.h>
#include <quarn/mesh/surface_identifier.h>
#include <quarn/mesh/triangulated_surface.h>
#include <quarn/mesh/triangulated_surface_builder.h>

namespace {
using quarn::index_t;

using Grid = quarn::bench::TriangleGrid;

// The shared grid with half of its triangles reversed at random.
Grid make_grid(index_t side, bool shuffled) {
    auto grid = quarn::bench::make_triangle_grid(side, shuffled);
    std::mt19937 random{7};
    for (auto& triangle : grid.triangles) {
        if (random() % 2 == 0) {
            std::swap(triangle[1], triangle[2]);
        }
    }
    return grid;
}

// Returns the grid of the benchmark's side and order, made once.
const Grid& grid(const benchmark::State& state) {
    static std::map<std::pair<index_t, bool>, Grid> grids;
    const std::pair<index_t, bool> key{static_cast<index_t>(state.range(0)),
                                       state.range(1) != 0};
    auto it = grids.find(key);
    if (it == grids.end()) {
        it = grids.emplace(key, make_grid(key.first, key.second)).first;
    }
    return it->second;
}

// identify_polygons on a built mesh (one part), and the peak memory it
// adds per triangle.
void BM_IdentifyPolygons(benchmark::State& state) {
    const auto& input = grid(state);
    const auto mesh = quarn::bench::build_triangulated_grid(input);
    quarn::detail::SurfaceIdentifier<3> identifier{*mesh};
    std::size_t peak = 0;
    for (auto _ : state) {
        const auto baseline = quarn::bench::current_bytes();
        quarn::bench::reset_peak();
        benchmark::DoNotOptimize(identifier.identify_polygons());
        peak = quarn::bench::peak_bytes() - baseline;
    }
    quarn::bench::set_triangle_counters(state, input.triangles.size());
    state.counters["peak_bytes_per_triangle"] =
        static_cast<double>(peak) / static_cast<double>(input.triangles.size());
}
BENCHMARK(BM_IdentifyPolygons)
    ->Args({224, 0})
    ->Args({708, 0})
    ->Args({224, 1})
    ->Args({708, 1})
    ->Unit(benchmark::kMillisecond);

// repair_polygon_orientations on a fresh copy of the half-reversed mesh,
// without and with (third argument 1) the edge list, which every reversal
// updates.
void BM_RepairPolygonOrientations(benchmark::State& state) {
    const auto& input = grid(state);
    const auto source = quarn::bench::build_triangulated_grid(input);
    if (state.range(2) != 0) {
        source->enable_edges();
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto mesh = source->clone();
        auto builder = quarn::TriangulatedSurfaceBuilder<3>::create(*mesh);
        state.ResumeTiming();
        quarn::repair_polygon_orientations(*mesh, *builder);
        state.PauseTiming();
        mesh.reset();
        state.ResumeTiming();
    }
    quarn::bench::set_triangle_counters(state, input.triangles.size());
}
BENCHMARK(BM_RepairPolygonOrientations)
    ->Args({224, 0, 0})
    ->Args({708, 0, 0})
    ->Args({708, 0, 1})
    ->Args({224, 1, 0})
    ->Args({708, 1, 0})
    ->Args({708, 1, 1})
    ->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv) {
    return quarn::bench::run_benchmarks<quarn::OpenQuarnMeshLibrary>(argc,
                                                                     argv);
}
