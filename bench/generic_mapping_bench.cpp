// GenericMapping<MeshVertex>: 1 M pairs mapped, then every output erased.
#include <vector>

#include <benchmark/benchmark.h>

#include "memory_tracker.h"
#include <quarn/basic/generic_mapping.h>
#include <quarn/basic/mesh_element.h>

namespace {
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
        peak = quarn::bench::peak_bytes() - baseline;
        for (quarn::index_t v = 0; v < count; ++v) {
            mapping.erase_out({output_component, count - v});
        }
        benchmark::DoNotOptimize(mapping.size_in());
    }
    state.SetItemsProcessed(state.iterations() * count * 2);
    state.counters["peak_bytes_per_pair"] =
        static_cast<double>(peak) / static_cast<double>(count);
}
BENCHMARK(BM_MapThenEraseOut)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
