// Colocation of random 3D points of which 30 % are copies of earlier points
// moved by less than 1e-8, joined with the 1e-6 tolerance of the model
// assembly.
#include <algorithm>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "memory_tracker.h"
#include <quarn/geometry/nn_search.h>
#include <quarn/geometry/spatial_order.h>

namespace {
std::vector<quarn::Point<3>> make_points(std::size_t count) {
    std::mt19937_64 random{42};
    std::uniform_real_distribution<double> coordinate{0., 1000.};
    std::uniform_real_distribution<double> jitter{-5e-9, 5e-9};
    std::uniform_real_distribution<double> draw{0., 1.};
    std::vector<quarn::Point<3>> points;
    points.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0 && draw(random) < 0.3) {
            auto copy = points[random() % points.size()];
            copy += quarn::Point<3>({jitter(random), jitter(random), 0.});
            points.push_back(copy);
        } else {
            points.push_back(quarn::Point<3>(
                {coordinate(random), coordinate(random), coordinate(random)}));
        }
    }
    return points;
}

void BM_Colocation(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    const auto points = make_points(count);
    std::size_t peak = 0;
    quarn::index_t unique = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto copy = points;
        const auto baseline = quarn::bench::current_bytes();
        quarn::bench::reset_peak();
        state.ResumeTiming();
        // The search takes the point list over: its memory is counted
        // from the copy already made.
        const quarn::NNSearch<3> search{std::move(copy)};
        const auto info = search.colocated_index_mapping(1e-6);
        unique = info.nb_unique_points();
        state.PauseTiming();
        peak = quarn::bench::peak_bytes() - baseline + count * 24;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["unique_points"] = unique;
    state.counters["peak_bytes_per_point"] =
        static_cast<double>(peak) / static_cast<double>(count);
}
BENCHMARK(BM_Colocation)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);

// The welded vertices of a finely gridded box surface of side n, shuffled:
// every point lies on a face of the bounding box, and no two are within
// the tolerance.
std::vector<quarn::Point<3>> box_surface_points(int n) {
    std::vector<quarn::Point<3>> points;
    for (int i = 0; i <= n; ++i) {
        for (int j = 0; j <= n; ++j) {
            for (int k = 0; k <= n; ++k) {
                if (i == 0 || i == n || j == 0 || j == n || k == 0 || k == n) {
                    points.push_back(quarn::Point<3>(
                        {double(i) / n, double(j) / n, double(k) / n}));
                }
            }
        }
    }
    std::shuffle(points.begin(), points.end(), std::mt19937_64{7});
    return points;
}

// Colocation of the box surface points.
void BM_ColocationBoxSurface(benchmark::State& state) {
    const auto points = box_surface_points(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto copy = points;
        state.ResumeTiming();
        const quarn::NNSearch<3> search{std::move(copy)};
        benchmark::DoNotOptimize(search.colocated_index_mapping(1e-6));
    }
    state.SetItemsProcessed(state.iterations() * points.size());
    state.counters["points"] = static_cast<double>(points.size());
}
BENCHMARK(BM_ColocationBoxSurface)
    ->Arg(129)
    ->Arg(289)
    ->Unit(benchmark::kMillisecond);

// Spatial order of the box surface points (Z-order, radix sort).
void BM_SpatialPointOrder(benchmark::State& state) {
    const auto points = box_surface_points(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(quarn::spatial_point_order<3>(points).data());
    }
    state.SetItemsProcessed(state.iterations() * points.size());
}
BENCHMARK(BM_SpatialPointOrder)
    ->Arg(129)
    ->Arg(289)
    ->Unit(benchmark::kMillisecond);

// Baseline: sort the points on a 1e-6 grid key, which finds exact-cell
// duplicates only (no neighbour cells, no transitivity).
void BM_SortBaseline(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    const auto points = make_points(count);
    for (auto _ : state) {
        std::vector<std::pair<std::array<long long, 3>, quarn::index_t>> keys;
        keys.reserve(count);
        for (quarn::index_t i = 0; i < count; ++i) {
            std::array<long long, 3> key;
            for (int a = 0; a < 3; ++a) {
                key[a] = static_cast<long long>(points[i].value(a) * 5e5);
            }
            keys.emplace_back(key, i);
        }
        std::sort(keys.begin(), keys.end());
        benchmark::DoNotOptimize(keys.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_SortBaseline)->Arg(1000000)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
