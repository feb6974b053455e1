// The raw-soup job: convert_meshes_into_brep of one closed triangle soup,
// then add_sharp_features(model, 140). The soup is the surface of a box of
// k x k x k cells, each face cut into k x k squares of two triangles
// (12 k^2 triangles: k 91 about 100 k, k 289 about 1 M), shared vertices
// welded, triangles in random order. Vertices come either in grid order or,
// as a welded STL file gives them, in the order the shuffled triangles
// first use them. Reports input triangles per second
// end to end, the peak heap growth per input triangle, and the split
// between the conversion, the sharp-feature search and the rest of
// add_sharp_features (mostly the second reconstruction), and the page
// faults of the job per input triangle. The search alone
// is timed on 1 and 2 threads for its speed-up, and the topology check of
// the result against the conversion's time.
#include <algorithm>
#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <random>
#include <unordered_map>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "memory_tracker.h"
#include "triangle_grid.h"
#include <quarn/conversion/common/quarn_conversion_model_library.h>
#include <quarn/conversion/features/detail/sharp_features_search.h>
#include <quarn/conversion/features/sharp_features.h>
#include <quarn/conversion/from_meshes/meshes_conversion.h>
#include <quarn/model/topology_check.h>

namespace {
using quarn::index_t;
using Clock = std::chrono::steady_clock;

constexpr double ANGLE = 140;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Numbers the vertices in the order the triangles first use them.
void number_vertices_by_first_use(quarn::bench::TriangleGrid& soup) {
    std::vector<index_t> new_index(soup.points.size(), quarn::NO_ID);
    std::vector<quarn::Point<3>> points;
    points.reserve(soup.points.size());
    for (auto& triangle : soup.triangles) {
        for (auto& vertex : triangle) {
            if (new_index[vertex] == quarn::NO_ID) {
                new_index[vertex] = static_cast<index_t>(points.size());
                points.push_back(soup.points[vertex]);
            }
            vertex = new_index[vertex];
        }
    }
    soup.points = std::move(points);
}

// The box surface described at the top, facing out.
quarn::bench::TriangleGrid box_soup(index_t k, bool stl_vertex_order) {
    quarn::bench::TriangleGrid soup;
    std::unordered_map<std::uint64_t, index_t> vertex_of;
    const auto vertex = [&](std::array<index_t, 3> at) {
        const auto key =
            (std::uint64_t{at[0]} * (k + 1) + at[1]) * (k + 1) + at[2];
        const auto [it, added] = vertex_of.try_emplace(
            key, static_cast<index_t>(soup.points.size()));
        if (added) {
            soup.points.push_back(quarn::Point<3>(
                {double(at[0]) / k, double(at[1]) / k, double(at[2]) / k}));
        }
        return it->second;
    };
    for (index_t axis = 0; axis < 3; ++axis) {
        // u x v = +axis.
        const auto u = (axis + 1) % 3;
        const auto v = (axis + 2) % 3;
        for (const index_t side : {index_t{0}, k}) {
            for (index_t i = 0; i < k; ++i) {
                for (index_t j = 0; j < k; ++j) {
                    const auto at = [&](index_t di, index_t dj) {
                        std::array<index_t, 3> point{};
                        point[axis] = side;
                        point[u] = i + di;
                        point[v] = j + dj;
                        return vertex(point);
                    };
                    const auto a = at(0, 0);
                    const auto b = at(1, 0);
                    const auto c = at(1, 1);
                    const auto d = at(0, 1);
                    if (side == k) {
                        soup.triangles.push_back({a, b, c});
                        soup.triangles.push_back({a, c, d});
                    } else {
                        soup.triangles.push_back({a, c, b});
                        soup.triangles.push_back({a, d, c});
                    }
                }
            }
        }
    }
    std::mt19937 random{7};
    std::shuffle(soup.triangles.begin(), soup.triangles.end(), random);
    if (stl_vertex_order) {
        number_vertices_by_first_use(soup);
    }
    return soup;
}

struct Soup {
    std::unique_ptr<quarn::TriangulatedSurface<3>> mesh;
    std::vector<std::reference_wrapper<const quarn::SurfaceMesh<3>>> refs;
    std::size_t nb_triangles;

    Soup(index_t k, bool stl_vertex_order)
        : mesh(quarn::bench::build_triangulated_grid(
              box_soup(k, stl_vertex_order))),
          nb_triangles(mesh->nb_polygons()) {
        refs.emplace_back(*mesh);
    }
};

// Arguments: k, then 1 for vertices in STL order, 0 in grid order.
void BM_SoupJob(benchmark::State& state) {
    const Soup soup{static_cast<index_t>(state.range(0)), state.range(1) != 0};
    std::size_t peak = 0;
    double conversion = 0;
    double features = 0;
    double search = 0;
    std::size_t faults = 0;
    index_t nb_lines = 0;
    for (auto _ : state) {
        const auto before = quarn::bench::current_bytes();
        quarn::bench::reset_peak();
        auto faults_before = quarn::bench::minor_page_faults();
        auto start = Clock::now();
        auto result = quarn::convert_meshes_into_brep({}, {}, soup.refs);
        conversion += seconds_since(start);
        faults += quarn::bench::minor_page_faults() - faults_before;

        state.PauseTiming();
        // The search alone, on the same model, outside the job's time.
        start = Clock::now();
        const auto threshold =
            quarn::internal::sharpness_threshold(ANGLE, "bench");
        benchmark::DoNotOptimize(
            quarn::internal::find_sharp_surface_edges(result.model, threshold));
        benchmark::DoNotOptimize(
            quarn::internal::find_sharp_line_vertices(result.model, threshold));
        search += seconds_since(start);
        state.ResumeTiming();

        faults_before = quarn::bench::minor_page_faults();
        start = Clock::now();
        auto mappings = quarn::add_sharp_features(result.model, ANGLE);
        features += seconds_since(start);
        faults += quarn::bench::minor_page_faults() - faults_before;
        peak = std::max(peak, quarn::bench::peak_bytes() - before);
        nb_lines = result.model.nb_lines();
        state.PauseTiming();
        {
            // Freed outside the timing.
            auto discarded = std::move(result);
            auto discarded_mappings = std::move(mappings);
        }
        state.ResumeTiming();
    }
    const auto nb_iterations = static_cast<double>(state.iterations());
    quarn::bench::set_triangle_counters(state, soup.nb_triangles);
    state.counters["lines"] = nb_lines;
    state.counters["conversion_s"] = conversion / nb_iterations;
    state.counters["features_s"] = features / nb_iterations;
    state.counters["search_s"] = search / nb_iterations;
    state.counters["page_faults_per_triangle"] =
        static_cast<double>(faults) / nb_iterations / soup.nb_triangles;
    state.counters["peak_bytes_per_triangle"] =
        static_cast<double>(peak) / soup.nb_triangles;
}
BENCHMARK(BM_SoupJob)
    ->ArgsProduct({{91, 289}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// The parallel stages (surface edges, then line vertices) on the converted
// soup, on 1 and 2 threads.
void BM_SharpSearch(benchmark::State& state) {
    const Soup soup{static_cast<index_t>(state.range(0)), true};
    const auto nb_threads = static_cast<index_t>(state.range(1));
    const auto model = quarn::convert_meshes_into_brep({}, {}, soup.refs);
    const auto threshold = quarn::internal::sharpness_threshold(ANGLE, "bench");
    std::size_t nb_sharp = 0;
    for (auto _ : state) {
        const auto edges = quarn::internal::find_sharp_surface_edges(
            model.model, threshold, nb_threads);
        benchmark::DoNotOptimize(quarn::internal::find_sharp_line_vertices(
            model.model, threshold, nb_threads));
        nb_sharp = edges.front().edges.size();
    }
    quarn::bench::set_triangle_counters(state, soup.nb_triangles);
    state.counters["threads"] = static_cast<double>(nb_threads);
    state.counters["sharp_edges"] = static_cast<double>(nb_sharp);
}
BENCHMARK(BM_SharpSearch)
    ->Args({289, 1})
    ->Args({289, 2})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// The topology check of the soup job's result, against the time of the
// conversion it checks.
void BM_CheckTopology(benchmark::State& state) {
    const Soup soup{static_cast<index_t>(state.range(0)), true};
    auto start = Clock::now();
    auto result = quarn::convert_meshes_into_brep({}, {}, soup.refs);
    const auto conversion = seconds_since(start);
    quarn::add_sharp_features(result.model, ANGLE);
    std::size_t nb_violations = 0;
    double check = 0;
    for (auto _ : state) {
        start = Clock::now();
        nb_violations = quarn::check_topology(result.model).size();
        check += seconds_since(start);
    }
    quarn::bench::set_triangle_counters(state, soup.nb_triangles);
    state.counters["violations"] = static_cast<double>(nb_violations);
    state.counters["conversion_s"] = conversion;
    state.counters["check_over_conversion"] =
        check / static_cast<double>(state.iterations()) / conversion;
}
BENCHMARK(BM_CheckTopology)
    ->Arg(91)
    ->Arg(289)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
} // namespace

int main(int argc, char** argv) {
    return quarn::bench::run_benchmarks<quarn::QuarnConversionModelLibrary>(
        argc, argv);
}
