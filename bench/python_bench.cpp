// The C++ side of bench/python_bench.py: the same work the Python bindings
// do for a caller holding flat arrays, written directly against the
// builders. A triangulated surface of the grid of side x side squares
// (side 708: about 1 M triangles on 500 k vertices, in grid order) is
// built from a flat array of coordinates and one of vertex indices, with
// its adjacency; then its points, triangles and adjacency are copied back
// into flat arrays.
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "triangle_grid.h"
#include "bench_support.h"
#include <quarn/mesh/openquarn_mesh_library.h>
#include <quarn/mesh/triangulated_surface.h>
#include <quarn/mesh/triangulated_surface_builder.h>

namespace {
using quarn::index_t;

// The grid as the flat buffers a numpy caller hands over.
struct FlatGrid {
    std::vector<double> points;
    std::vector<index_t> triangles;
};

const FlatGrid& flat_grid(index_t side) {
    static const FlatGrid grid = [side] {
        const auto source = quarn::bench::make_triangle_grid(side, false);
        FlatGrid flat;
        for (const auto& point : source.points) {
            const auto& xyz = point.coordinates();
            flat.points.insert(flat.points.end(), xyz.begin(), xyz.end());
        }
        for (const auto& triangle : source.triangles) {
            flat.triangles.insert(flat.triangles.end(), triangle.begin(),
                                  triangle.end());
        }
        return flat;
    }();
    return grid;
}

// What SurfaceMeshBuilder.create_points, create_triangles and
// compute_polygon_adjacencies do from Python, checks included.
std::unique_ptr<quarn::TriangulatedSurface<3>> build(const FlatGrid& grid) {
    auto mesh = quarn::TriangulatedSurface<3>::create();
    auto builder = quarn::TriangulatedSurfaceBuilder<3>::create(*mesh);
    const auto nb_points = static_cast<index_t>(grid.points.size() / 3);
    for (std::size_t i = 0; i < grid.points.size(); ++i) {
        benchmark::DoNotOptimize(std::isfinite(grid.points[i]));
    }
    const auto first = builder->create_vertices(nb_points);
    for (index_t v = 0; v < nb_points; ++v) {
        builder->set_point(
            first + v,
            quarn::Point<3>({grid.points[3 * v], grid.points[3 * v + 1],
                             grid.points[3 * v + 2]}));
    }
    for (const auto vertex : grid.triangles) {
        benchmark::DoNotOptimize(vertex < nb_points);
    }
    for (std::size_t t = 0; t < grid.triangles.size(); t += 3) {
        builder->create_polygon(
            absl::Span<const index_t>{grid.triangles.data() + t, 3});
    }
    builder->compute_polygon_adjacencies();
    return mesh;
}

// What points(), triangles() and polygon_adjacents() return to Python.
FlatGrid read_back(const quarn::TriangulatedSurface<3>& mesh,
                   std::vector<index_t>& adjacents) {
    FlatGrid flat;
    flat.points.resize(3 * std::size_t{mesh.nb_vertices()});
    for (index_t v = 0; v < mesh.nb_vertices(); ++v) {
        const auto& xyz = mesh.point(v).coordinates();
        std::copy(xyz.begin(), xyz.end(), flat.points.begin() + 3 * v);
    }
    flat.triangles.resize(3 * std::size_t{mesh.nb_polygons()});
    adjacents.clear();
    adjacents.reserve(flat.triangles.size());
    for (index_t t = 0; t < mesh.nb_polygons(); ++t) {
        const auto vertices = mesh.polygon_vertices(t);
        std::copy(vertices.begin(), vertices.end(),
                  flat.triangles.begin() + 3 * t);
        for (quarn::local_index_t e = 0; e < 3; ++e) {
            adjacents.push_back(
                mesh.polygon_adjacent({t, e}).value_or(quarn::NO_ID));
        }
    }
    return flat;
}

void BM_BuildFromArrays(benchmark::State& state) {
    const auto& grid = flat_grid(static_cast<index_t>(state.range(0)));
    for (auto _ : state) {
        auto mesh = build(grid);
        benchmark::DoNotOptimize(mesh.get());
        state.PauseTiming();
        mesh.reset();
        state.ResumeTiming();
    }
    quarn::bench::set_triangle_counters(state, grid.triangles.size() / 3);
}
BENCHMARK(BM_BuildFromArrays)->Arg(708)->Unit(benchmark::kMillisecond);

void BM_ReadBack(benchmark::State& state) {
    const auto& grid = flat_grid(static_cast<index_t>(state.range(0)));
    const auto mesh = build(grid);
    std::vector<index_t> adjacents;
    for (auto _ : state) {
        auto flat = read_back(*mesh, adjacents);
        benchmark::DoNotOptimize(flat.points.data());
    }
    quarn::bench::set_triangle_counters(state, grid.triangles.size() / 3);
}
BENCHMARK(BM_ReadBack)->Arg(708)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv) {
    return quarn::bench::run_benchmarks<quarn::OpenQuarnMeshLibrary>(argc,
                                                                     argv);
}
