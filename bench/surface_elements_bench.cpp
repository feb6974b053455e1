// convert_surface_elements_into_section on a triangulated grid of the
// plane: side x side unit squares, each cut into two triangles (side 224:
// about 100 k triangles, side 708: about 1 M), cut into regions x regions
// rectangles whose borders are listed as line edges (the mesh border
// becomes lines anyway). Reports triangles per second and the peak heap
// the conversion adds per input triangle; the time per triangle should not
// grow with the size beyond cache effects.
//
// convert_surface_into_section_from_attribute on the same grid, its
// regions given as a polygon attribute instead of line edges.
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "memory_tracker.h"
#include "triangle_grid.h"
#include <quarn/conversion/common/quarn_conversion_model_library.h>
#include <quarn/conversion/from_elements/surface_elements_conversion.h>
#include <quarn/conversion/from_meshes/attribute_conversion.h>
#include <quarn/mesh/attribute_variable.h>
#include <quarn/mesh/surface_edges.h>
#include <quarn/mesh/triangulated_surface.h>
#include <quarn/mesh/triangulated_surface_builder.h>

namespace {
using quarn::index_t;

// The grid as a surface of the plane, with its edge list, and the edges
// on the region borders inside it.
struct Input {
    std::unique_ptr<quarn::TriangulatedSurface<2>> mesh;
    std::vector<index_t> line_edges;
};

// The region of the square (i, j): a band index along x and y.
index_t region_of(index_t i, index_t j, index_t side, index_t regions) {
    return (j * regions / side) * regions + i * regions / side;
}

Input make_input(index_t side, index_t regions) {
    const auto grid = quarn::bench::make_triangle_grid(side, false);
    Input input;
    input.mesh = quarn::TriangulatedSurface<2>::create();
    auto builder = quarn::TriangulatedSurfaceBuilder<2>::create(*input.mesh);
    for (const auto& point : grid.points) {
        builder->create_point(
            quarn::Point<2>({point.value(0), point.value(1)}));
    }
    for (const auto& triangle : grid.triangles) {
        builder->create_triangle(triangle);
    }
    builder->compute_polygon_adjacencies();
    input.mesh->enable_edges();
    auto region =
        input.mesh->polygon_attribute_manager()
            .find_or_create_attribute<quarn::VariableAttribute, double>(
                "region", 0.);
    // Two triangles per square, squares row by row.
    for (index_t p = 0; p < input.mesh->nb_polygons(); ++p) {
        const index_t square = p / 2;
        region->set_value(
            p, region_of(square % side, square / side, side, regions));
    }
    const index_t row = side + 1;
    const auto& edges = input.mesh->edges();
    for (index_t k = 1; k < regions; ++k) {
        const index_t at = k * side / regions;
        for (index_t t = 0; t < side; ++t) {
            // Vertical border x = at, then horizontal border y = at.
            input.line_edges.push_back(
                edges.edge_from_vertices({t * row + at, (t + 1) * row + at})
                    .value());
            input.line_edges.push_back(
                edges.edge_from_vertices({at * row + t, at * row + t + 1})
                    .value());
        }
    }
    return input;
}

const Input& input(const benchmark::State& state) {
    static std::map<std::pair<index_t, index_t>, Input> inputs;
    const std::pair<index_t, index_t> key{static_cast<index_t>(state.range(0)),
                                          static_cast<index_t>(state.range(1))};
    auto it = inputs.find(key);
    if (it == inputs.end()) {
        it = inputs.emplace(key, make_input(key.first, key.second)).first;
    }
    return it->second;
}

const quarn::Section&
section_of(const quarn::SurfaceAttributeConversion& result) {
    return result.section;
}

template <typename Result>
const quarn::Section& section_of(const Result& result) {
    return result.model;
}

// Times `convert` on copies of the grid of `state`.
template <typename Convert>
void time_on_grid(benchmark::State& state, Convert convert) {
    const auto& source = input(state);
    const auto count = source.mesh->nb_polygons();
    quarn::bench::time_conversions(
        state, count, "triangle", [&source] { return source.mesh->clone(); },
        [&](quarn::SurfaceMesh<2>& mesh) { return convert(mesh, source); },
        [&state](const auto& result) {
            state.counters["surfaces"] = section_of(result).nb_surfaces();
            state.counters["lines"] = section_of(result).nb_lines();
        });
    quarn::bench::set_triangle_counters(state, count);
}

void BM_ConvertSurfaceElementsIntoSection(benchmark::State& state) {
    time_on_grid(state, [](quarn::SurfaceMesh<2>& mesh, const Input& source) {
        return quarn::convert_surface_elements_into_section(mesh, {},
                                                            source.line_edges);
    });
}
BENCHMARK(BM_ConvertSurfaceElementsIntoSection)
    ->Args({224, 10})
    ->Args({708, 10})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_ConvertSurfaceIntoSectionFromAttribute(benchmark::State& state) {
    time_on_grid(state, [](quarn::SurfaceMesh<2>& mesh, const Input&) {
        return quarn::convert_surface_into_section_from_attribute(mesh,
                                                                  "region");
    });
}
BENCHMARK(BM_ConvertSurfaceIntoSectionFromAttribute)
    ->Args({224, 10})
    ->Args({708, 10})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
} // namespace

int main(int argc, char** argv) {
    return quarn::bench::run_benchmarks<quarn::QuarnConversionModelLibrary>(
        argc, argv);
}
