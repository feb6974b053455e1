// Corner and line identification, inventory included, on a BRep made of a
// grid of 6 x 6 x 6 boxes: every distinct box face is one surface of
// n x n squares cut into two triangles, neighbouring faces sharing their
// border vertices through unique vertices (756 surfaces). n = 8 gives about
// 100 k triangles, n = 26 about 1 M. Reports triangles per second and the
// peak heap growth per triangle, for the whole identification and for the
// inventory alone.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <absl/container/flat_hash_map.h>
#include <benchmark/benchmark.h>

#include "memory_tracker.h"
#include "triangle_grid.h"
#include <quarn/conversion/common/quarn_conversion_model_library.h>
#include <quarn/conversion/identification/corners_lines_identifier.h>
#include <quarn/mesh/triangulated_surface.h>
#include <quarn/mesh/triangulated_surface_builder.h>
#include <quarn/model/brep.h>
#include <quarn/model/brep_builder.h>

namespace {
using quarn::index_t;

// With 6 boxes per axis there are 7 planes per axis, each with 6 x 6 faces, so 3 x 7 x 36 = 756
// surfaces.
constexpr index_t NB_BOXES = 6;

// Builds the grid of boxes; returns its number of triangles.
std::size_t build_boxes(quarn::BRep& model, index_t n) {
    quarn::BRepBuilder builder{model};
    absl::flat_hash_map<std::uint64_t, index_t> unique_of;
    // The key packs the three lattice coordinates into 21-bit fields, so it stays distinct while
    // every coordinate, at most NB_BOXES * n, is below 2^21. try_emplace with a placeholder 0
    // creates a unique vertex only on first sight, so every surface touching a lattice point gets
    // the same unique vertex.
    const auto unique_vertex = [&](const std::array<index_t, 3>& lattice) {
        const auto key = (std::uint64_t{lattice[0]} << 42) |
                         (std::uint64_t{lattice[1]} << 21) | lattice[2];
        const auto [it, inserted] = unique_of.try_emplace(key, 0);
        if (inserted) {
            it->second = builder.create_unique_vertex();
        }
        return it->second;
    };
    std::size_t nb_triangles = 0;
    for (index_t axis = 0; axis < 3; ++axis) {
        // The two in-plane axes follow the normal cyclically, for example axis 2 gives u 0 and v
        // 1.
        const auto u_axis = (axis + 1) % 3;
        const auto v_axis = (axis + 2) % 3;
        for (index_t plane = 0; plane <= NB_BOXES; ++plane) {
            for (index_t b = 0; b < NB_BOXES; ++b) {
                for (index_t c = 0; c < NB_BOXES; ++c) {
                    auto mesh = quarn::TriangulatedSurface<3>::create();
                    auto mesh_builder =
                        quarn::TriangulatedSurfaceBuilder<3>::create(*mesh);
                    // uniques[v] holds the unique vertex of mesh vertex v, whose index is t * row
                    // + s in creation order.
                    std::vector<index_t> uniques;
                    for (index_t t = 0; t <= n; ++t) {
                        for (index_t s = 0; s <= n; ++s) {
                            std::array<index_t, 3> lattice{};
                            // Coordinates are in lattice units, not divided by n, so each box has
                            // side n and shared borders give equal points.
                            lattice[axis] = plane * n;
                            lattice[u_axis] = b * n + s;
                            lattice[v_axis] = c * n + t;
                            quarn::Point<3> point;
                            for (index_t d = 0; d < 3; ++d) {
                                point.set_value(d, double(lattice[d]));
                            }
                            mesh_builder->create_point(point);
                            uniques.push_back(unique_vertex(lattice));
                        }
                    }
                    // Each face has (n + 1)^2 vertices and 2 n^2 triangles. For n 8 that is 81
                    // vertices and 128 triangles, and 756 x 128 = 96768 in all. For n 26 it is
                    // 1352 per face, 1022112 in all.
                    const auto row = n + 1;
                    for (index_t t = 0; t < n; ++t) {
                        for (index_t s = 0; s < n; ++s) {
                            const auto corner = t * row + s;
                            mesh_builder->create_triangle(
                                {corner, corner + 1, corner + row + 1});
                            mesh_builder->create_triangle(
                                {corner, corner + row + 1, corner + row});
                        }
                    }
                    mesh_builder->compute_polygon_adjacencies();
                    nb_triangles += mesh->nb_polygons();
                    // The surface is added first, then given the mesh. Unique vertices are set
                    // only afterwards, because component and vertex index v refer to the mesh now
                    // held by the surface.
                    const auto id = builder.add_surface();
                    builder.update_surface_mesh(model.surface(id),
                                                std::move(mesh));
                    const auto component = model.surface(id).component_id();
                    for (index_t v = 0; v < uniques.size(); ++v) {
                        builder.set_unique_vertex({component, v}, uniques[v]);
                    }
                }
            }
        }
    }
    return nb_triangles;
}

void BM_IdentifyCornersAndLines(benchmark::State& state) {
    quarn::QuarnConversionModelLibrary::initialize();
    const auto n = static_cast<index_t>(state.range(0));
    std::size_t nb_triangles = 0;
    std::size_t peak = 0;
    index_t nb_corners = 0;
    index_t nb_lines = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Each iteration gets a new model built outside the timing, since identification adds
        // corners and lines to it.
        auto model = std::make_unique<quarn::BRep>();
        nb_triangles = build_boxes(*model, n);
        const auto baseline = quarn::bench::current_bytes();
        quarn::bench::reset_peak();
        state.ResumeTiming();
        {
            quarn::internal::CornersLinesIdentifier<quarn::BRep> identifier{
                *model, false};
            identifier.build_unique_edges_inventory();
            identifier.identify_corners_and_lines({}, {});
        }
        state.PauseTiming();
        // Only the last iteration's peak is reported.
        peak = quarn::bench::peak_bytes() - baseline;
        nb_corners = model->nb_corners();
        nb_lines = model->nb_lines();
        // The model is freed while timing is paused, so its destruction is not measured.
        model.reset();
        state.ResumeTiming();
    }
    quarn::bench::set_triangle_counters(state, nb_triangles);
    state.counters["corners"] = nb_corners;
    state.counters["lines"] = nb_lines;
    state.counters["peak_bytes_per_triangle"] =
        static_cast<double>(peak) / static_cast<double>(nb_triangles);
}
// The inventory alone, the part of the identification that reads every
// polygon edge.
void BM_UniqueEdgesInventory(benchmark::State& state) {
    quarn::QuarnConversionModelLibrary::initialize();
    const auto n = static_cast<index_t>(state.range(0));
    // The model is built once, untimed, and every iteration computes the inventory on that same
    // model.
    quarn::BRep model;
    const auto nb_triangles = build_boxes(model, n);
    std::size_t peak = 0;
    for (auto _ : state) {
        const auto baseline = quarn::bench::current_bytes();
        quarn::bench::reset_peak();
        const auto inventory =
            quarn::internal::compute_unique_edges_inventory(model);
        // The peak is read while the inventory is still alive, so it includes the inventory's own
        // storage.
        peak = quarn::bench::peak_bytes() - baseline;
        benchmark::DoNotOptimize(inventory.nb_edges());
    }
    quarn::bench::set_triangle_counters(state, nb_triangles);
    state.counters["peak_bytes_per_triangle"] =
        static_cast<double>(peak) / static_cast<double>(nb_triangles);
}
BENCHMARK(BM_UniqueEdgesInventory)
    ->Arg(8)
    ->Arg(26)
    ->Unit(benchmark::kMillisecond);

// Two iterations are fixed; each one also builds a whole model outside the timing.
BENCHMARK(BM_IdentifyCornersAndLines)
    ->Arg(8)
    ->Arg(26)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
