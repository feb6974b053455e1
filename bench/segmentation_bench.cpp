// add_brep_segmentation, then remove_brep_segmentation, on a BRep of one
// block: a grid of n^3 unit cubes, each cut into the 6 tetrahedra around
// its diagonal (n 26: about 105 k tetrahedra, n 55: about 1 M), made a
// BRep by convert_solid_elements_into_brep. The segment count follows the
// machine's thread count. Reports tetrahedra per second, the number of
// segments (blocks after the segmentation), the edge cut (facets between
// segments, which became the triangles of the new surfaces) and the peak
// heap growth per tetrahedron.
#include <algorithm>
#include <memory>

#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "memory_tracker.h"
#include <quarn/conversion/common/quarn_conversion_model_library.h>
#include <quarn/conversion/features/detail/feature_collections.h>
#include <quarn/conversion/features/segmentation.h>
#include <quarn/conversion/from_elements/solid_elements_conversion.h>
#include <quarn/mesh/testing/solid_grids.h>
#include <quarn/model/brep.h>

namespace {
using quarn::index_t;

quarn::BRep block_brep(index_t cubes) {
    auto solid = quarn::testing::kuhn_grid({cubes, cubes, cubes});
    return std::move(
        quarn::convert_solid_elements_into_brep(*solid, {}, {}, {}).model);
}

// Returns the triangles of the surfaces the segmentation made.
std::size_t edge_cut(const quarn::BRep& brep) {
    std::size_t cut = 0;
    for (const auto& collection : brep.surface_collections()) {
        if (collection.name() != quarn::SEGMENTATION_COLLECTION_NAME) {
            continue;
        }
        for (const auto& surface : brep.surface_collection_items(collection)) {
            cut += surface.mesh().nb_polygons();
        }
    }
    return cut;
}

void BM_AddBRepSegmentation(benchmark::State& state) {
    const auto cubes = static_cast<index_t>(state.range(0));
    std::size_t nb_tetrahedra = 0;
    std::size_t nb_blocks = 0;
    std::size_t cut = 0;
    std::size_t peak = 0;
    // Polyhedra of all blocks after the segmentation: the tetrahedra again
    // when none was lost or duplicated.
    std::size_t nb_segmented = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto brep = block_brep(cubes);
        nb_tetrahedra = brep.blocks()[0].mesh().nb_polyhedra();
        state.ResumeTiming();
        const auto before = quarn::bench::current_bytes();
        quarn::bench::reset_peak();
        auto mappings = quarn::add_brep_segmentation(brep);
        peak = std::max(peak, quarn::bench::peak_bytes() - before);
        state.PauseTiming();
        nb_blocks = brep.nb_blocks();
        cut = edge_cut(brep);
        nb_segmented = 0;
        for (const auto& block : brep.blocks()) {
            nb_segmented += block.mesh().nb_polyhedra();
        }
        {
            auto discarded = std::move(mappings);
            auto discarded_model = std::move(brep);
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(
        static_cast<std::int64_t>(state.iterations() * nb_tetrahedra));
    state.counters["tetrahedra"] = static_cast<double>(nb_tetrahedra);
    state.counters["segments"] = static_cast<double>(nb_blocks);
    state.counters["edge_cut"] = static_cast<double>(cut);
    state.counters["polyhedra_after"] = static_cast<double>(nb_segmented);
    state.counters["peak_bytes_per_tetrahedron"] =
        static_cast<double>(peak) / nb_tetrahedra;
}
BENCHMARK(BM_AddBRepSegmentation)
    ->Arg(26)
    ->Arg(55)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

void BM_RemoveBRepSegmentation(benchmark::State& state) {
    const auto cubes = static_cast<index_t>(state.range(0));
    std::size_t nb_tetrahedra = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto brep = block_brep(cubes);
        nb_tetrahedra = brep.blocks()[0].mesh().nb_polyhedra();
        quarn::add_brep_segmentation(brep);
        state.ResumeTiming();
        benchmark::DoNotOptimize(quarn::remove_brep_segmentation(brep));
        state.PauseTiming();
        { auto discarded = std::move(brep); }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(
        static_cast<std::int64_t>(state.iterations() * nb_tetrahedra));
    state.counters["tetrahedra"] = static_cast<double>(nb_tetrahedra);
}
BENCHMARK(BM_RemoveBRepSegmentation)
    ->Arg(26)
    ->Arg(55)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
} // namespace

int main(int argc, char** argv) {
    return quarn::bench::run_benchmarks<quarn::QuarnConversionModelLibrary>(
        argc, argv);
}
