// BRepTopologyRebuilder::rebuild() on BReps converted from tetrahedral
// grids of n^3 unit cubes (6 tetrahedra each; n 26: about 105 k
// tetrahedra, n 44: about 511 k) cut into 5 x 5 x 2 = 50 box blocks, with
// the conformity of two surfaces between blocks removed. The rebuilder is
// made outside the timing (it merges the block meshes once); its own time
// and heap are reported as counters. Reports tetrahedra per second and the
// peak heap one rebuild adds per tetrahedron.
#include <chrono>
#include <cmath>
#include <map>
#include <memory>

#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "memory_tracker.h"
#include <quarn/conversion/common/quarn_conversion_model_library.h>
#include <quarn/conversion/common/surface_facets_from_attribute.h>
#include <quarn/conversion/from_elements/brep_topology_rebuilder.h>
#include <quarn/conversion/from_elements/solid_elements_conversion.h>
#include <quarn/mesh/attribute_variable.h>
#include <quarn/mesh/testing/solid_grids.h>
#include <quarn/model/brep.h>

namespace {
using quarn::index_t;

quarn::BRep make_brep(index_t cubes) {
    auto solid = quarn::testing::kuhn_grid({cubes, cubes, cubes});
    auto region =
        solid->polyhedron_attribute_manager()
            .find_or_create_attribute<quarn::VariableAttribute, index_t>(
                "region", 0);
    for (index_t t = 0; t < solid->nb_polyhedra(); ++t) {
        const auto center = solid->polyhedron_barycenter(t);
        // Boxes of whole cubes: their borders are unions of cube faces.
        const auto box = [&center, cubes](index_t axis, index_t parts) {
            return static_cast<index_t>(std::floor(center.value(axis))) *
                   parts / cubes;
        };
        region->set_value(t, box(0, 5) + 5 * (box(1, 5) + 5 * box(2, 2)));
    }
    const auto facets = quarn::surface_facets_from_attribute(*solid, "region");
    return std::move(
        quarn::convert_solid_elements_into_brep(*solid, {}, {}, facets).model);
}

const quarn::BRep& input(const benchmark::State& state) {
    static std::map<index_t, quarn::BRep> breps;
    const auto cubes = static_cast<index_t>(state.range(0));
    auto it = breps.find(cubes);
    if (it == breps.end()) {
        it = breps.emplace(cubes, make_brep(cubes)).first;
    }
    return it->second;
}

void BM_RebuildWithTwoUnconformalSurfaces(benchmark::State& state) {
    const auto& brep = input(state);
    index_t count = 0;
    for (const auto& block : brep.blocks()) {
        count += block.mesh().nb_polyhedra();
    }
    auto baseline = quarn::bench::current_bytes();
    quarn::bench::reset_peak();
    const auto start = std::chrono::steady_clock::now();
    quarn::detail::BRepTopologyRebuilder rebuilder{brep};
    const std::chrono::duration<double, std::milli> made =
        std::chrono::steady_clock::now() - start;
    const auto construction_peak = quarn::bench::peak_bytes() - baseline;
    index_t nb_cut = 0;
    for (const auto& surface : brep.surfaces()) {
        if (nb_cut < 2 && brep.nb_incidences(surface.id()) == 2) {
            rebuilder.remove_conformity_on_model_surface(surface);
            ++nb_cut;
        }
    }
    double peak = 0;
    for (auto _ : state) {
        baseline = quarn::bench::current_bytes();
        quarn::bench::reset_peak();
        auto result = rebuilder.rebuild();
        state.PauseTiming();
        peak = static_cast<double>(quarn::bench::peak_bytes() - baseline) /
               static_cast<double>(count);
        state.counters["blocks"] = result.model.nb_blocks();
        state.counters["initial_blocks"] = brep.nb_blocks();
        state.counters["surfaces"] = result.model.nb_surfaces();
        state.counters["new_surfaces"] = static_cast<double>(
            result.model.nb_surfaces() - brep.nb_surfaces());
        { const auto discarded = std::move(result); }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(
        static_cast<std::int64_t>(state.iterations() * count));
    state.counters["tetrahedra"] = count;
    state.counters["peak_bytes_per_tet"] = peak;
    state.counters["construction_ms"] = made.count();
    state.counters["construction_bytes_per_tet"] =
        static_cast<double>(construction_peak) / static_cast<double>(count);
}
BENCHMARK(BM_RebuildWithTwoUnconformalSurfaces)
    ->Arg(26)
    ->Arg(44)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
} // namespace

int main(int argc, char** argv) {
    return quarn::bench::run_benchmarks<quarn::QuarnConversionModelLibrary>(
        argc, argv);
}
