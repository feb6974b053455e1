// GenericMapping<MeshVertex>: 1 M pairs mapped, then every output erased.
#include <algorithm>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "memory_tracker.h"
#include <quarn/basic/generic_mapping.h>
#include <quarn/basic/mesh_element.h>

namespace {
// Each iteration builds a fresh mapping from empty, so its growth is timed. Input vertex v goes to
// output vertex count - v, so outputs run from count down to 1 and index 0 is never an output.
// With count 100000, v 0 maps to 100000 and v 99999 maps to 1. Then every pair is erased through
// its output.
void BM_MapThenEraseOut(benchmark::State& state) {
    const auto count = static_cast<quarn::index_t>(state.range(0));
    const quarn::uuid input_component;
    const quarn::uuid output_component;
    std::size_t peak = 0;
    for (auto _ : state) {
        const auto baseline = quarn::bench::current_bytes();
        quarn::bench::reset_peak();
        quarn::GenericMapping<quarn::MeshVertex> mapping;
        for (quarn::index_t v = 0; v < count; ++v) {
            mapping.map({input_component, v}, {output_component, count - v});
        }
        // The peak is read after all pairs are mapped and before any erasure, so it measures the
        // filled mapping; the value left is that of the last iteration.
        peak = quarn::bench::peak_bytes() - baseline;
        for (quarn::index_t v = 0; v < count; ++v) {
            // Erasure uses the same count - v outputs as the mapping loop, so each erase_out call
            // hits a pair that exists.
            mapping.erase_out({output_component, count - v});
        }
        benchmark::DoNotOptimize(mapping.size_in());
    }
    // Each pair costs one map and one erase_out, hence two items per pair.
    state.SetItemsProcessed(state.iterations() * count * 2);
    state.counters["peak_bytes_per_pair"] =
        static_cast<double>(peak) / static_cast<double>(count);
}
BENCHMARK(BM_MapThenEraseOut)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);

// A renumbering of one component recorded as the surface repair records
// one: every element of a shuffled mesh mapped to its place in the new
// order (in order of the old indices), with the prefetching the recording
// does.
void BM_RecordShuffle(benchmark::State& state) {
    const auto count = static_cast<quarn::index_t>(state.range(0));
    const quarn::uuid component;
    // The identity filled here becomes a permutation once shuffled; the fixed seed gives the same
    // order on every run.
    std::vector<quarn::index_t> old2new(count);
    for (quarn::index_t v = 0; v < count; ++v) {
        old2new[v] = v;
    }
    std::shuffle(old2new.begin(), old2new.end(), std::mt19937{5});
    using Mapping = quarn::GenericMapping<quarn::MeshElement>;
    // Outputs are prefetched this many steps ahead of the pair being mapped, as the recording
    // does.
    constexpr auto AHEAD = Mapping::PREFETCH_DISTANCE;
    for (auto _ : state) {
        Mapping mapping;
        for (quarn::index_t v = 0; v < count; ++v) {
            // The guard keeps v + AHEAD inside old2new, so the last AHEAD pairs are mapped with no
            // prefetch.
            if (v + AHEAD < count) {
                mapping.prefetch_output({component, old2new[v + AHEAD]});
            }
            mapping.map({component, v}, {component, old2new[v]});
        }
        benchmark::DoNotOptimize(mapping.size_in());
        // Destroying the mapping is taken out of the timing; only recording is measured.
        state.PauseTiming();
        { auto discarded = std::move(mapping); }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_RecordShuffle)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
