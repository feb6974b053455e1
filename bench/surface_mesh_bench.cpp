// Triangulated surfaces of space: a grid of side x side squares, each split
// into two triangles (side 224: 100 k triangles, side 708: 1 M triangles
// on about 500 k vertices), created in shuffled order so that neighbours
// are far apart in memory. Compared with a sort-based edge matching on
// raw arrays.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "memory_tracker.h"
#include "triangle_grid.h"
#include <quarn/mesh/attribute_variable.h>
#include <quarn/mesh/openquarn_mesh_library.h>
#include <quarn/mesh/surface_edges.h>
#include <quarn/mesh/surface_polygon_order.h>
#include <quarn/mesh/surface_vertex_order.h>
#include <quarn/mesh/triangulated_surface.h>
#include <quarn/mesh/triangulated_surface_builder.h>

namespace {
using quarn::index_t;
using Triangles = std::vector<std::array<index_t, 3>>;

using Grid = quarn::bench::TriangleGrid;

Grid make_grid(index_t side) {
    return quarn::bench::make_triangle_grid(side, true);
}

// Returns the grid of `side`, made once.
const Grid& grid(index_t side) {
    static std::map<index_t, Grid> grids;
    auto it = grids.find(side);
    if (it == grids.end()) {
        it = grids.emplace(side, make_grid(side)).first;
    }
    return it->second;
}

// Creation of the points and triangles, then adjacency; the memory of the
// finished mesh (points, polygons, adjacency, vertex-to-polygon links) and
// the peak on the way, per triangle.
void BM_CreateAndComputeAdjacency(benchmark::State& state) {
    const auto& input = grid(static_cast<index_t>(state.range(0)));
    const auto count = input.triangles.size();
    std::size_t resident = 0;
    std::size_t peak = 0;
    for (auto _ : state) {
        const auto baseline = quarn::bench::current_bytes();
        quarn::bench::reset_peak();
        auto mesh = quarn::bench::build_triangulated_grid(input);
        state.PauseTiming();
        resident = quarn::bench::current_bytes() - baseline;
        peak = quarn::bench::peak_bytes() - baseline;
        mesh.reset();
        state.ResumeTiming();
    }
    quarn::bench::set_triangle_counters(state, count);
    state.counters["bytes_per_triangle"] =
        static_cast<double>(resident) / static_cast<double>(count);
    state.counters["peak_bytes_per_triangle"] =
        static_cast<double>(peak) / static_cast<double>(count);
}
BENCHMARK(BM_CreateAndComputeAdjacency)
    ->Arg(224)
    ->Arg(708)
    ->Unit(benchmark::kMillisecond);

// compute_polygon_adjacencies alone, on a built mesh.
void BM_ComputeAdjacency(benchmark::State& state) {
    const auto& input = grid(static_cast<index_t>(state.range(0)));
    auto mesh = quarn::bench::build_triangulated_grid(input);
    auto builder = quarn::TriangulatedSurfaceBuilder<3>::create(*mesh);
    for (auto _ : state) {
        // An edit, so that the adjacency is not current and gets computed.
        state.PauseTiming();
        builder->unset_polygon_adjacent({0, 0});
        state.ResumeTiming();
        builder->compute_polygon_adjacencies();
    }
    quarn::bench::set_triangle_counters(state, input.triangles.size());
}
BENCHMARK(BM_ComputeAdjacency)->Arg(708)->Unit(benchmark::kMillisecond);

// enable_edges on a built mesh, and the memory of the edge list.
void BM_EnableEdges(benchmark::State& state) {
    const auto& input = grid(static_cast<index_t>(state.range(0)));
    auto mesh = quarn::bench::build_triangulated_grid(input);
    std::size_t resident = 0;
    index_t nb_edges = 0;
    for (auto _ : state) {
        const auto baseline = quarn::bench::current_bytes();
        mesh->enable_edges();
        state.PauseTiming();
        resident = quarn::bench::current_bytes() - baseline;
        nb_edges = mesh->edges().nb_edges();
        mesh->disable_edges();
        state.ResumeTiming();
    }
    quarn::bench::set_triangle_counters(state, input.triangles.size());
    state.counters["edges"] = nb_edges;
    state.counters["edge_list_bytes_per_triangle"] =
        static_cast<double>(resident) /
        static_cast<double>(input.triangles.size());
}
BENCHMARK(BM_EnableEdges)->Arg(224)->Arg(708)->Unit(benchmark::kMillisecond);

// Deleting a random 10 % of the triangles of a mesh carrying two polygon
// attributes and its edge list (one edge attribute): polygons, adjacency,
// incidence, attributes and edges all follow. Time per triangle of the
// mesh should not grow with its size beyond cache effects (side 1000: 2 M
// triangles).
void BM_DeleteTenPercent(benchmark::State& state) {
    const auto& input = grid(static_cast<index_t>(state.range(0)));
    auto source = quarn::bench::build_triangulated_grid(input);
    const auto count = source->nb_polygons();
    auto& polygons = source->polygon_attribute_manager();
    auto weight =
        polygons.find_or_create_attribute<quarn::VariableAttribute, double>(
            "weight", 0.);
    auto region =
        polygons.find_or_create_attribute<quarn::VariableAttribute, index_t>(
            "region", 0);
    for (index_t polygon = 0; polygon < count; ++polygon) {
        weight->set_value(polygon, polygon * 0.5);
        region->set_value(polygon, polygon % 17);
    }
    source->enable_edges();
    source->edges()
        .edge_attribute_manager()
        .find_or_create_attribute<quarn::VariableAttribute, bool>("seen",
                                                                  false);
    std::vector<bool> to_delete(count, false);
    std::mt19937 random{11};
    for (index_t polygon = 0; polygon < count; ++polygon) {
        to_delete[polygon] = random() % 10 == 0;
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto mesh = source->clone();
        auto builder = quarn::SurfaceMeshBuilder<3>::create(*mesh);
        state.ResumeTiming();
        benchmark::DoNotOptimize(builder->delete_polygons(to_delete).data());
        state.PauseTiming();
        mesh.reset();
        state.ResumeTiming();
    }
    quarn::bench::set_triangle_counters(state, count);
}
BENCHMARK(BM_DeleteTenPercent)
    ->Arg(224)
    ->Arg(708)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond);

// Spatial reordering of a soup-like mesh, as the surface repair does it:
// triangles shuffled and vertices numbered at random, with the grid
// position of each vertex as rank. Order of the polygons by vertex rank,
// order of the vertices by rank (and, for comparison, by first use), then
// both permutations; each stage is a counter (seconds).
void BM_SpatialReorder(benchmark::State& state) {
    const auto& input = grid(static_cast<index_t>(state.range(0)));
    const auto nb_vertices = static_cast<index_t>(input.points.size());
    std::vector<index_t> shuffle(nb_vertices);
    for (index_t v = 0; v < nb_vertices; ++v) {
        shuffle[v] = v;
    }
    std::shuffle(shuffle.begin(), shuffle.end(), std::mt19937{3});
    Grid soup;
    soup.points.resize(nb_vertices);
    std::vector<index_t> ranks(nb_vertices);
    for (index_t v = 0; v < nb_vertices; ++v) {
        soup.points[shuffle[v]] = input.points[v];
        ranks[shuffle[v]] = v;
    }
    for (const auto& triangle : input.triangles) {
        soup.triangles.push_back(
            {shuffle[triangle[0]], shuffle[triangle[1]], shuffle[triangle[2]]});
    }
    double by_rank = 0;
    double vertices_by_rank = 0;
    double first_use = 0;
    double permute_vertices = 0;
    double permute_polygons = 0;
    const auto seconds = [](auto start) {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() -
                                             start)
            .count();
    };
    for (auto _ : state) {
        state.PauseTiming();
        auto mesh = quarn::bench::build_triangulated_grid(soup);
        auto builder = quarn::TriangulatedSurfaceBuilder<3>::create(*mesh);
        state.ResumeTiming();
        auto start = std::chrono::steady_clock::now();
        const auto polygons = quarn::polygon_order_by_vertex_rank(*mesh, ranks);
        by_rank += seconds(start);
        start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(
            quarn::vertex_order_by_first_use(*mesh, polygons).data());
        first_use += seconds(start);
        start = std::chrono::steady_clock::now();
        const auto vertices = quarn::vertex_order_by_rank(*mesh, ranks);
        vertices_by_rank += seconds(start);
        start = std::chrono::steady_clock::now();
        builder->permute_vertices(vertices);
        permute_vertices += seconds(start);
        start = std::chrono::steady_clock::now();
        builder->permute_polygons(polygons);
        permute_polygons += seconds(start);
        state.PauseTiming();
        builder.reset();
        mesh.reset();
        state.ResumeTiming();
    }
    quarn::bench::set_triangle_counters(state, input.triangles.size());
    const auto nb = static_cast<double>(state.iterations());
    state.counters["by_rank_s"] = by_rank / nb;
    state.counters["first_use_s"] = first_use / nb;
    state.counters["vertices_by_rank_s"] = vertices_by_rank / nb;
    state.counters["permute_vertices_s"] = permute_vertices / nb;
    state.counters["permute_polygons_s"] = permute_polygons / nb;
}
BENCHMARK(BM_SpatialReorder)
    ->Arg(224)
    ->Arg(708)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// Baseline: adjacency by sorting the (min vertex, max vertex, polygon edge)
// keys of raw triangle arrays and pairing equal neighbours when exactly two
// share a key. The sort also gives the distinct edges.
void BM_SortBaseline(benchmark::State& state) {
    const auto& input = grid(static_cast<index_t>(state.range(0)));
    const auto count = input.triangles.size();
    for (auto _ : state) {
        std::vector<std::uint64_t> keys;
        std::vector<index_t> slots;
        keys.reserve(3 * count);
        for (std::size_t t = 0; t < count; ++t) {
            const auto& triangle = input.triangles[t];
            for (index_t e = 0; e < 3; ++e) {
                const auto a = triangle[e];
                const auto b = triangle[(e + 1) % 3];
                keys.push_back(
                    (static_cast<std::uint64_t>(std::min(a, b)) << 32) |
                    std::max(a, b));
            }
        }
        std::vector<std::pair<std::uint64_t, index_t>> sorted(keys.size());
        for (index_t slot = 0; slot < keys.size(); ++slot) {
            sorted[slot] = {keys[slot], slot};
        }
        std::sort(sorted.begin(), sorted.end());
        std::vector<index_t> adjacent(keys.size(), quarn::NO_ID);
        index_t nb_edges = 0;
        for (std::size_t begin = 0; begin < sorted.size();) {
            auto end = begin + 1;
            while (end < sorted.size() &&
                   sorted[end].first == sorted[begin].first) {
                ++end;
            }
            if (end - begin == 2) {
                adjacent[sorted[begin].second] = sorted[begin + 1].second / 3;
                adjacent[sorted[begin + 1].second] = sorted[begin].second / 3;
            }
            ++nb_edges;
            begin = end;
        }
        benchmark::DoNotOptimize(adjacent.data());
        benchmark::DoNotOptimize(nb_edges);
    }
    quarn::bench::set_triangle_counters(state, count);
}
BENCHMARK(BM_SortBaseline)->Arg(708)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv) {
    return quarn::bench::run_benchmarks<quarn::OpenQuarnMeshLibrary>(argc,
                                                                     argv);
}
