#pragma once

// The triangulated grid the benchmarks share: side x side unit squares of
// the plane z = 0, each cut into two triangles along the diagonal from its
// lower left corner; vertex (i, j) is j * (side + 1) + i. Side 224 gives
// about 100 k triangles, side 708 about 1 M on 500 k vertices.

#include <algorithm>
#include <array>
#include <memory>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include <quarn/geometry/point.h>
#include <quarn/mesh/triangulated_surface.h>
#include <quarn/mesh/triangulated_surface_builder.h>

namespace quarn::bench {
struct TriangleGrid {
    std::vector<Point<3>> points;
    std::vector<std::array<index_t, 3>> triangles;
};

// Returns the grid; `shuffled` puts the triangles in random order (fixed
// seed) so that neighbours are far apart in memory.
inline TriangleGrid make_triangle_grid(index_t side, bool shuffled) {
    TriangleGrid grid;
    const index_t row = side + 1;
    for (index_t j = 0; j < row; ++j) {
        for (index_t i = 0; i < row; ++i) {
            grid.points.push_back(Point<3>({double(i), double(j), 0.}));
        }
    }
    for (index_t j = 0; j < side; ++j) {
        for (index_t i = 0; i < side; ++i) {
            const auto corner = j * row + i;
            grid.triangles.push_back({corner, corner + 1, corner + row + 1});
            grid.triangles.push_back({corner, corner + row + 1, corner + row});
        }
    }
    if (shuffled) {
        std::mt19937 random{7};
        std::shuffle(grid.triangles.begin(), grid.triangles.end(), random);
    }
    return grid;
}

// Creates the grid's points and triangles through a surface mesh builder;
// returns the index of the first point.
template <typename Builder>
index_t add_triangle_grid(Builder& builder, const TriangleGrid& grid) {
    const auto first =
        builder.create_vertices(static_cast<index_t>(grid.points.size()));
    for (index_t v = 0; v < grid.points.size(); ++v) {
        builder.set_point(first + v, grid.points[v]);
    }
    for (const auto& triangle : grid.triangles) {
        builder.create_polygon(std::array<index_t, 3>{
            first + triangle[0], first + triangle[1], first + triangle[2]});
    }
    return first;
}

// Returns a triangulated surface of the grid, built point by point and
// triangle by triangle, with its adjacency.
inline std::unique_ptr<TriangulatedSurface<3>>
build_triangulated_grid(const TriangleGrid& grid) {
    auto mesh = TriangulatedSurface<3>::create();
    auto builder = TriangulatedSurfaceBuilder<3>::create(*mesh);
    for (const auto& point : grid.points) {
        builder->create_point(point);
    }
    for (const auto& triangle : grid.triangles) {
        builder->create_triangle(triangle);
    }
    builder->compute_polygon_adjacencies();
    return mesh;
}

// Reports `count` triangles processed per iteration.
inline void set_triangle_counters(benchmark::State& state, std::size_t count) {
    state.SetItemsProcessed(
        static_cast<std::int64_t>(state.iterations() * count));
    state.counters["triangles"] = static_cast<double>(count);
}
} // namespace quarn::bench
