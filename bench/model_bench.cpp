// Unique-vertex bookkeeping of models:
// - registering 3 M component mesh vertices (three components of 1 M
//   vertices each) on 1 M unique vertices, and reading them back;
// - removing the registrations of a component of 100 k mesh vertices from
//   models whose other components hold 100 k or 3 M registrations: the
//   cost follows the removed component, not the model.
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "memory_tracker.h"
#include <quarn/model/vertex_identifier.h>

namespace {
using quarn::index_t;

// Every component uses this type.
const quarn::ComponentType SURFACE{"Surface"};

void BM_Registrations(benchmark::State& state) {
    constexpr index_t nb_unique_vertices = 1000000;
    const std::vector<quarn::ComponentID> components{{SURFACE, quarn::uuid{}},
                                                     {SURFACE, quarn::uuid{}},
                                                     {SURFACE, quarn::uuid{}}};
    // Keeps the heap growth of the last iteration only.
    std::size_t bytes = 0;
    for (auto _ : state) {
        // Taken before the identifier exists, so all its heap use is counted; the difference is
        // read at 476 while it is still alive, before its destruction at the end of the loop body.
        const auto baseline = quarn::bench::current_bytes();
        quarn::VertexIdentifier identifier;
        quarn::VertexIdentifierBuilder builder{identifier};
        builder.create_unique_vertices(nb_unique_vertices);
        for (const auto& component : components) {
            for (index_t v = 0; v < nb_unique_vertices; ++v) {
                builder.set_unique_vertex({component, v}, v);
            }
        }
        bytes = quarn::bench::current_bytes() - baseline;
        // Reading unique vertex 7 keeps the registrations from being optimized away.
        benchmark::DoNotOptimize(identifier.component_mesh_vertices(7).size());
    }
    state.SetItemsProcessed(state.iterations() * 3 * nb_unique_vertices);
    // The growth is divided by the 3 M registrations made.
    state.counters["bytes_per_registration"] =
        static_cast<double>(bytes) / (3. * nb_unique_vertices);
}
BENCHMARK(BM_Registrations)->Unit(benchmark::kMillisecond);

void BM_ReadRegistrations(benchmark::State& state) {
    constexpr index_t nb_unique_vertices = 1000000;
    // The identifier is filled once outside the loop; iterations only read.
    quarn::VertexIdentifier identifier;
    quarn::VertexIdentifierBuilder builder{identifier};
    builder.create_unique_vertices(nb_unique_vertices);
    for (int c = 0; c < 3; ++c) {
        const quarn::ComponentID component{SURFACE, quarn::uuid{}};
        for (index_t v = 0; v < nb_unique_vertices; ++v) {
            builder.set_unique_vertex({component, v}, v);
        }
    }
    for (auto _ : state) {
        std::size_t total = 0;
        for (index_t u = 0; u < nb_unique_vertices; ++u) {
            // total sums the registration counts over every unique vertex, forcing each lookup to
            // happen.
            total += identifier.component_mesh_vertices(u).size();
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * nb_unique_vertices);
}
BENCHMARK(BM_ReadRegistrations)->Unit(benchmark::kMillisecond);

void BM_RemoveComponentRegistrations(benchmark::State& state) {
    // others is both the number of unique vertices and of registrations of the big component; with
    // 100 000 the removed component covers every unique vertex.
    const auto others = static_cast<index_t>(state.range(0));
    constexpr index_t removed_size = 100000;
    for (auto _ : state) {
        state.PauseTiming();
        auto owned = std::make_unique<quarn::VertexIdentifier>();
        auto& identifier = *owned;
        quarn::VertexIdentifierBuilder builder{identifier};
        builder.create_unique_vertices(others);
        const quarn::ComponentID big{SURFACE, quarn::uuid{}};
        for (index_t v = 0; v < others; ++v) {
            builder.set_unique_vertex({big, v}, v);
        }
        const quarn::ComponentID removed{SURFACE, quarn::uuid{}};
        for (index_t v = 0; v < removed_size; ++v) {
            // The removed component registers its vertex v on unique vertex v, the same unique
            // vertices the big component uses for v below 100 000.
            builder.set_unique_vertex({removed, v}, v);
        }
        state.ResumeTiming();
        // Only this call is timed; the setup above runs paused.
        builder.unregister_component(removed.id());
        // Tearing the model down is not part of the measure.
        state.PauseTiming();
        // Destroying through the unique_ptr while paused keeps the teardown out of the time; an
        // object on the stack would be destroyed at the end of the loop body, after ResumeTiming.
        owned.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * removed_size);
}
BENCHMARK(BM_RemoveComponentRegistrations)
    ->Arg(100000)
    ->Arg(3000000)
    ->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
