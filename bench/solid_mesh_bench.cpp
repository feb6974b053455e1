// A tetrahedral solid of about one million tetrahedra: a grid of n^3 cubes,
// each split into 6 tetrahedra around its main diagonal, given in shuffled
// order. Measures creation, adjacency computation and the edge and facet
// lists, the heap kept per tetrahedron, and a sort-based facet matching on
// raw arrays as baseline.
#include <algorithm>
#include <array>
#include <numeric>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "memory_tracker.h"
#include <quarn/mesh/openquarn_mesh_library.h>
#include <quarn/mesh/tetrahedral_solid.h>
#include <quarn/mesh/tetrahedral_solid_builder.h>

namespace {
using quarn::index_t;
using Tetrahedra = std::vector<std::array<index_t, 4>>;

struct Grid {
    std::vector<quarn::Point<3>> points;
    Tetrahedra tetrahedra;
};

// Points are laid out with x fastest, then y, then z. For 55 cubes that gives 56^3 = 175,616
// points and 6 * 55^3 = 998,250 tetrahedra.
Grid make_grid(index_t cubes) {
    const index_t side = cubes + 1;
    Grid grid;
    for (index_t z = 0; z < side; ++z) {
        for (index_t y = 0; y < side; ++y) {
            for (index_t x = 0; x < side; ++x) {
                grid.points.emplace_back(std::array<double, 3>{
                    static_cast<double>(x), static_cast<double>(y),
                    static_cast<double>(z)});
            }
        }
    }
    // Gives the position in points of the grid point (x, y, z), matching the push order above.
    // With side 56, (1,0,0) is 1, (0,1,0) is 56 and (0,0,1) is 3,136.
    const auto vertex = [side](index_t x, index_t y, index_t z) {
        return x + side * (y + side * z);
    };
    // Each permutation of the axes gives the path 000 -> 111 of one
    // tetrahedron; odd permutations are swapped to a positive volume.
    const std::array<std::array<int, 3>, 6> paths{
        {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}, {0, 2, 1}, {2, 1, 0}, {1, 0, 2}}};
    for (index_t z = 0; z < cubes; ++z) {
        for (index_t y = 0; y < cubes; ++y) {
            for (index_t x = 0; x < cubes; ++x) {
                // Every tetrahedron starts at the cube's lowest corner and moves one unit along
                // each axis in the path's order. Path {1,2,0} from (0,0,0) visits (0,1,0), then
                // (0,1,1), then (1,1,1).
                for (std::size_t p = 0; p < paths.size(); ++p) {
                    std::array<index_t, 3> at{x, y, z};
                    std::array<index_t, 4> tetrahedron;
                    tetrahedron[0] = vertex(at[0], at[1], at[2]);
                    for (int step = 0; step < 3; ++step) {
                        ++at[paths[p][step]];
                        tetrahedron[step + 1] = vertex(at[0], at[1], at[2]);
                    }
                    // Paths 3 to 5 each swap one pair of axes of the identity, and exchanging the
                    // last two vertices reverses their orientation.
                    if (p >= 3) {
                        std::swap(tetrahedron[2], tetrahedron[3]);
                    }
                    grid.tetrahedra.push_back(tetrahedron);
                }
            }
        }
    }
    // The fixed seed gives every run and every benchmark the same shuffled order.
    std::mt19937_64 random{42};
    std::shuffle(grid.tetrahedra.begin(), grid.tetrahedra.end(), random);
    return grid;
}

// The function-local static builds the grid on the first call and shares it with every benchmark.
// Library initialization runs in the same one-time initializer. Each benchmark calls this before
// its loop, so building the grid is never timed.
const Grid& grid() {
    static const Grid instance = [] {
        quarn::OpenQuarnMeshLibrary::initialize();
        return make_grid(55);
    }();
    return instance;
}

// Points are created before tetrahedra because each tetrahedron refers to its vertices by their
// position in grid.points. Adjacency is not computed here.
std::unique_ptr<quarn::TetrahedralSolid<3>> build_mesh(const Grid& grid) {
    auto mesh = quarn::TetrahedralSolid<3>::create();
    auto builder = quarn::TetrahedralSolidBuilder<3>::create(*mesh);
    for (const auto& point : grid.points) {
        builder->create_point(point);
    }
    for (const auto& tetrahedron : grid.tetrahedra) {
        builder->create_tetrahedron(tetrahedron);
    }
    return mesh;
}

// Items are iterations times count, so the reported rate is tetrahedra per second.
void set_rate(benchmark::State& state, std::size_t count) {
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * count));
}

// Creation of the points and tetrahedra, then adjacency; reports the heap
// the finished mesh keeps per tetrahedron, without and with the lists.
void BM_SolidCreation(benchmark::State& state) {
    const auto& input = grid();
    const auto count = input.tetrahedra.size();
    double resident = 0;
    double with_lists = 0;
    double peak = 0;
    for (auto _ : state) {
        // The baseline and peak reset come before the mesh exists, so both differences below cover
        // only this iteration's mesh.
        const auto baseline = quarn::bench::current_bytes();
        quarn::bench::reset_peak();
        // The timed work is building the mesh plus adjacency, done by a second builder made over
        // the finished mesh.
        auto mesh = build_mesh(input);
        quarn::TetrahedralSolidBuilder<3>::create(*mesh)
            ->compute_polyhedron_adjacencies();
        // Memory readings, the facet and edge lists, and destruction all run while paused, so none
        // of them adds to the time.
        state.PauseTiming();
        resident =
            static_cast<double>(quarn::bench::current_bytes() - baseline) /
            static_cast<double>(count);
        peak = static_cast<double>(quarn::bench::peak_bytes() - baseline) /
               static_cast<double>(count);
        // Resident and peak bytes are read before the lists are enabled, so with_lists minus
        // resident is the lists' own cost.
        mesh->enable_facets();
        mesh->enable_edges();
        with_lists =
            static_cast<double>(quarn::bench::current_bytes() - baseline) /
            static_cast<double>(count);
        // Releasing the mesh here keeps its memory out of the next iteration's baseline.
        mesh.reset();
        state.ResumeTiming();
    }
    set_rate(state, count);
    state.counters["tetrahedra"] = static_cast<double>(count);
    // The counters keep the last iteration's values.
    state.counters["bytes_per_tet"] = resident;
    state.counters["peak_bytes_per_tet"] = peak;
    state.counters["bytes_per_tet_with_lists"] = with_lists;
}
BENCHMARK(BM_SolidCreation)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_SolidAdjacency(benchmark::State& state) {
    const auto& input = grid();
    // The mesh and builder are made once, untimed, and every iteration recomputes adjacency on the
    // same mesh.
    auto mesh = build_mesh(input);
    auto builder = quarn::TetrahedralSolidBuilder<3>::create(*mesh);
    for (auto _ : state) {
        builder->compute_polyhedron_adjacencies();
    }
    // The block's boundary is 6 * 55^2 squares, each split into 2 triangles, so the expected
    // border count is 36,300.
    index_t border = 0;
    for (index_t t = 0; t < mesh->nb_polyhedra(); ++t) {
        for (quarn::local_index_t f = 0; f < 4; ++f) {
            border += mesh->is_polyhedron_facet_on_border({t, f}) ? 1 : 0;
        }
    }
    set_rate(state, input.tetrahedra.size());
    state.counters["border_facets"] = border;
}
BENCHMARK(BM_SolidAdjacency)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SolidEdgesAndFacets(benchmark::State& state) {
    const auto& input = grid();
    auto mesh = build_mesh(input);
    for (auto _ : state) {
        mesh->enable_facets();
        mesh->enable_edges();
        // Counts are read while paused, and the lists are disabled so the next iteration builds
        // them from scratch.
        state.PauseTiming();
        state.counters["facets"] = mesh->facets().nb_facets();
        state.counters["edges"] = mesh->edges().nb_edges();
        mesh->disable_facets();
        mesh->disable_edges();
        state.ResumeTiming();
    }
    set_rate(state, input.tetrahedra.size());
}
BENCHMARK(BM_SolidEdgesAndFacets)->Unit(benchmark::kMillisecond)->Iterations(3);

// Baseline: every facet as its sorted vertex triple with its slot, one
// sort, then runs of exactly two equal triples are paired.
void BM_SortBaselineFacetMatching(benchmark::State& state) {
    const auto& input = grid();
    const auto& tetrahedra = input.tetrahedra;
    // Facet f is the triangle opposite vertex f. Its vertex order does not matter here because
    // each key is sorted.
    constexpr std::array<std::array<int, 3>, 4> facets{
        {{1, 2, 3}, {0, 3, 2}, {0, 1, 3}, {0, 2, 1}}};
    // Declared outside the loop so that assign can reuse its capacity on later iterations.
    std::vector<index_t> adjacent;
    for (auto _ : state) {
        std::vector<std::pair<std::array<index_t, 3>, index_t>> keys;
        keys.reserve(tetrahedra.size() * 4);
        for (index_t t = 0; t < tetrahedra.size(); ++t) {
            for (index_t f = 0; f < 4; ++f) {
                std::array<index_t, 3> key{tetrahedra[t][facets[f][0]],
                                           tetrahedra[t][facets[f][1]],
                                           tetrahedra[t][facets[f][2]]};
                // Sorting makes the two copies of a shared triangle equal whatever order the two
                // tetrahedra list them in.
                std::sort(key.begin(), key.end());
                // The slot 4 * t + f identifies both the tetrahedron and its facet.
                keys.emplace_back(key, 4 * t + f);
            }
        }
        // Pairs compare by triple first, so equal triples end up next to each other.
        std::sort(keys.begin(), keys.end());
        // Slots left at NO_ID are facets with no neighbour.
        adjacent.assign(keys.size(), quarn::NO_ID);
        for (std::size_t k = 0; k < keys.size();) {
            auto end = k + 1;
            while (end < keys.size() && keys[end].first == keys[k].first) {
                ++end;
            }
            // A run of one is a border facet. Runs longer than two are left unmatched.
            if (end - k == 2) {
                // Dividing the partner's slot by 4 recovers its tetrahedron, so slot 4 * 7 + 2 =
                // 30 gives 7.
                adjacent[keys[k].second] = keys[k + 1].second / 4;
                adjacent[keys[k + 1].second] = keys[k].second / 4;
            }
            k = end;
        }
        // Keeps the compiler from discarding the matching as unused work.
        benchmark::DoNotOptimize(adjacent.data());
    }
    set_rate(state, tetrahedra.size());
}
BENCHMARK(BM_SortBaselineFacetMatching)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
} // namespace

BENCHMARK_MAIN();
