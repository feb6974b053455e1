// convert_solid_elements_into_brep on tetrahedral grids of n^3 unit cubes,
// each cut into the 6 tetrahedra around its diagonal (n 26: about 105 k
// tetrahedra, n 55: about 1 M), cut into 5 x 5 x 4 = 100 box regions whose
// borders come from surface_facets_from_attribute. Reports tetrahedra per
// second and the peak heap the conversion adds per tetrahedron; the block
// step alone (BlocksBuilderFromSolid on the solid cut along the region
// borders) is timed on 1 and 2 threads to give its share and speed-up.
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>
#include <tbb/global_control.h>

#include "bench_support.h"
#include "memory_tracker.h"
#include <quarn/conversion/common/quarn_conversion_model_library.h>
#include <quarn/conversion/common/surface_facets_from_attribute.h>
#include <quarn/conversion/from_elements/blocks_builder_from_solid.h>
#include <quarn/conversion/from_elements/detail/solid_facets.h>
#include <quarn/conversion/from_elements/solid_elements_conversion.h>
#include <quarn/mesh/attribute_variable.h>
#include <quarn/mesh/solid_facets.h>
#include <quarn/mesh/tetrahedral_solid.h>
#include <quarn/mesh/tetrahedral_solid_builder.h>
#include <quarn/model/brep.h>

namespace {
using quarn::index_t;

// Built once per cube count and then reused: the tetrahedral grid, and the indices of the facets
// that surface_facets_from_attribute finds on its "region" attribute.
struct Input {
    std::unique_ptr<quarn::TetrahedralSolid<3>> solid;
    std::vector<index_t> region_facets;
};

std::unique_ptr<quarn::TetrahedralSolid<3>> make_solid(index_t cubes) {
    auto solid = quarn::TetrahedralSolid<3>::create();
    auto builder = quarn::TetrahedralSolidBuilder<3>::create(*solid);
    const index_t side = cubes + 1;
    for (index_t z = 0; z < side; ++z) {
        for (index_t y = 0; y < side; ++y) {
            for (index_t x = 0; x < side; ++x) {
                builder->create_point(
                    quarn::Point<3>({double(x), double(y), double(z)}));
            }
        }
    }
    // Points were created with x varying fastest, so a grid point's index is x + side * (y + side
    // * z); with 26 cubes (side 27), the point (1, 2, 3) is 1 + 27 * (2 + 27 * 3) = 2242.
    const auto vertex = [side](const std::array<index_t, 3>& at) {
        return at[0] + side * (at[1] + side * at[2]);
    };
    // Each row is an order of the three axes; stepping one unit along each axis in that order
    // walks from the cube's corner (x, y, z) to its opposite corner. The six orders give six
    // tetrahedra that share this diagonal and together fill the cube.
    const std::array<std::array<index_t, 3>, 6> paths{
        {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}, {0, 2, 1}, {2, 1, 0}, {1, 0, 2}}};
    for (index_t z = 0; z < cubes; ++z) {
        for (index_t y = 0; y < cubes; ++y) {
            for (index_t x = 0; x < cubes; ++x) {
                for (index_t p = 0; p < paths.size(); ++p) {
                    std::array<index_t, 3> at{x, y, z};
                    std::array<index_t, 4> tetrahedron;
                    tetrahedron[0] = vertex(at);
                    for (index_t step = 0; step < 3; ++step) {
                        ++at[paths[p][step]];
                        tetrahedron[step + 1] = vertex(at);
                    }
                    // Rows 3 to 5 are odd permutations of the axes, so their tetrahedra come out
                    // mirrored; swapping two vertices gives them the same orientation as rows 0 to
                    // 2.
                    if (p >= 3) {
                        std::swap(tetrahedron[2], tetrahedron[3]);
                    }
                    builder->create_tetrahedron(tetrahedron);
                }
            }
        }
    }
    builder->compute_polyhedron_adjacencies();
    auto region =
        solid->polyhedron_attribute_manager()
            .find_or_create_attribute<quarn::VariableAttribute, index_t>(
                "region", 0);
    for (index_t t = 0; t < solid->nb_polyhedra(); ++t) {
        const auto center = solid->polyhedron_barycenter(t);
        // Maps a barycenter coordinate, which lies strictly inside (0, cubes), to one of `parts`
        // equal slabs. For example, with 26 cubes a center x of 13.25 gives 13.25 * 5 / 26 = 2.55,
        // so slab 2. The region number then ranges from 0 to 5 * 5 * 4 - 1 = 99.
        const auto box = [&center, cubes](index_t axis, index_t parts) {
            return static_cast<index_t>(center.value(axis) * parts / cubes);
        };
        region->set_value(t, box(0, 5) + 5 * (box(1, 5) + 5 * box(2, 4)));
    }
    return solid;
}

// The static map keeps each input across benchmarks, so the grid and the facets are built only
// once per size, inside whichever benchmark asks for it first. References to entries stay valid
// because a std::map does not move its nodes when later sizes are inserted.
const Input& input(const benchmark::State& state) {
    static std::map<index_t, Input> inputs;
    const auto cubes = static_cast<index_t>(state.range(0));
    auto it = inputs.find(cubes);
    if (it == inputs.end()) {
        Input made;
        made.solid = make_solid(cubes);
        made.region_facets =
            quarn::surface_facets_from_attribute(*made.solid, "region");
        it = inputs.emplace(cubes, std::move(made)).first;
    }
    return it->second;
}

// Items processed is iterations times count, so the rate reported is tetrahedra per second.
void set_tetrahedra_counters(benchmark::State& state, std::size_t count) {
    state.SetItemsProcessed(
        static_cast<std::int64_t>(state.iterations() * count));
    state.counters["tetrahedra"] = static_cast<double>(count);
}

void BM_ConvertSolidElementsIntoBRep(benchmark::State& state) {
    const auto& source = input(state);
    const auto count = source.solid->nb_polyhedra();
    // The first lambda clones the cached solid and the second converts a mutable SolidMesh, so the
    // conversion works on a copy and the cached input stays as it was.
    quarn::bench::time_conversions(
        state, count, "tet", [&source] { return source.solid->clone(); },
        [&source](quarn::SolidMesh<3>& solid) {
            return quarn::convert_solid_elements_into_brep(
                solid, {}, {}, source.region_facets);
        },
        [&state](const auto& result) {
            state.counters["blocks"] = result.model.nb_blocks();
            state.counters["surfaces"] = result.model.nb_surfaces();
            state.counters["lines"] = result.model.nb_lines();
        });
    set_tetrahedra_counters(state, count);
    state.counters["surface_facets"] =
        static_cast<double>(source.region_facets.size());
}
BENCHMARK(BM_ConvertSolidElementsIntoBRep)
    ->Arg(26)
    ->Arg(55)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// The block step alone, on the solid cut along the region borders and its
// border, with the thread count of the second argument.
void BM_BlocksBuilderFromSolid(benchmark::State& state) {
    const auto& source = input(state);
    auto solid = source.solid->clone();
    // The region facet indices were computed on the source solid and are applied here to its
    // clone, so both are taken to number their facets the same way.
    std::vector<bool> is_cut(solid->facets().nb_facets(), false);
    for (const auto facet : source.region_facets) {
        is_cut[facet] = true;
    }
    quarn::detail::remove_adjacencies_on_facets(*solid, is_cut);
    // Caps TBB parallelism at the second argument for as long as this object lives, which covers
    // the whole timed loop.
    const tbb::global_control threads{
        tbb::global_control::max_allowed_parallelism,
        static_cast<std::size_t>(state.range(1))};
    for (auto _ : state) {
        // A fresh BRep is used on each iteration, and it is destroyed while timing is paused, so
        // only the block step is timed.
        quarn::BRep brep;
        const auto blocks =
            quarn::internal::BlocksBuilderFromSolid{brep, *solid}
                .build_blocks_step();
        state.PauseTiming();
        state.counters["blocks"] = blocks.blocks.size();
        { const auto discarded = std::move(brep); }
        state.ResumeTiming();
    }
    set_tetrahedra_counters(state, solid->nb_polyhedra());
}
BENCHMARK(BM_BlocksBuilderFromSolid)
    ->Args({55, 1})
    ->Args({55, 2})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// Runs on the cached solid with timing on; its cost is the part of the conversion's input that
// BM_ConvertSolidElementsIntoBRep does not time.
void BM_SurfaceFacetsFromAttribute(benchmark::State& state) {
    const auto& source = input(state);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            quarn::surface_facets_from_attribute(*source.solid, "region"));
    }
    set_tetrahedra_counters(state, source.solid->nb_polyhedra());
}
BENCHMARK(BM_SurfaceFacetsFromAttribute)
    ->Arg(55)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
} // namespace

int main(int argc, char** argv) {
    return quarn::bench::run_benchmarks<quarn::QuarnConversionModelLibrary>(
        argc, argv);
}
