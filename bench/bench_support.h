#pragma once

// Timing loop of the conversion benchmarks and the main function of every
// benchmark program.

#include <string>
#include <utility>

#include <benchmark/benchmark.h>

#include "memory_tracker.h"

namespace quarn::bench {
// Times one conversion per iteration: `prepare()`, untimed, returns a
// pointer to a fresh input; `convert(input)` is timed; `report(result)`,
// untimed, may set counters before the result and the input are freed,
// also untimed. The peak heap growth of the last conversion divided by
// `count` lands in the counter "peak_bytes_per_<element>".
template <typename Prepare, typename Convert, typename Report>
void time_conversions(benchmark::State& state, std::size_t count,
                      const std::string& element, Prepare prepare,
                      Convert convert, Report report) {
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto input = prepare();
        const auto baseline = current_bytes();
        reset_peak();
        state.ResumeTiming();
        auto result = convert(*input);
        state.PauseTiming();
        peak = static_cast<double>(peak_bytes() - baseline) /
               static_cast<double>(count);
        report(result);
        { const auto discarded = std::move(result); }
        input.reset();
        state.ResumeTiming();
    }
    state.counters["peak_bytes_per_" + element] = peak;
}

// The main function of a benchmark program: initializes `Library`, then
// runs the benchmarks the command line selects.
template <typename Library>
int run_benchmarks(int argc, char** argv) {
    Library::initialize();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
} // namespace quarn::bench
