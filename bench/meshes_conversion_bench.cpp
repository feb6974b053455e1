// Conversion of separate meshes into a model, end to end:
// - convert_meshes_into_brep on a 10 x 10 x 3 grid of unit boxes whose
//   1 060 faces are given as separate triangulated surfaces of k x k
//   squares (two triangles each), so that 300 blocks exist: k = 7 gives
//   about 100 k triangles, k = 22 about 1 M;
// - convert_meshes_into_section on a 32 x 32 grid of unit squares, each a
//   separate triangulated surface of k x k squares: about 100 k and 1 M
//   triangles for the same k.
// Reports input triangles per second and the peak heap growth during the
// conversion per input triangle.
#include <functional>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "memory_tracker.h"
#include "triangle_grid.h"
#include <quarn/conversion/common/quarn_conversion_model_library.h>
#include <quarn/conversion/from_meshes/meshes_conversion.h>
#include <quarn/mesh/triangulated_surface.h>
#include <quarn/mesh/triangulated_surface_builder.h>

namespace {
using quarn::index_t;

// A k x k grid of squares on the parallelogram origin + s u + t v, s and
// t in [0, 1].
template <index_t dim>
std::unique_ptr<quarn::SurfaceMesh<dim>>
face_mesh(const quarn::Point<dim>& origin, const quarn::Point<dim>& u,
          const quarn::Point<dim>& v, index_t k) {
    auto mesh = quarn::TriangulatedSurface<dim>::create();
    auto builder = quarn::TriangulatedSurfaceBuilder<dim>::create(*mesh);
    const auto row = k + 1;
    for (index_t j = 0; j < row; ++j) {
        for (index_t i = 0; i < row; ++i) {
            builder->create_point(origin + u * (double(i) / k) +
                                  v * (double(j) / k));
        }
    }
    for (index_t j = 0; j < k; ++j) {
        for (index_t i = 0; i < k; ++i) {
            const auto c = j * row + i;
            builder->create_triangle({c, c + 1, c + row + 1});
            builder->create_triangle({c, c + row + 1, c + row});
        }
    }
    builder->compute_polygon_adjacencies();
    return std::unique_ptr<quarn::SurfaceMesh<dim>>{std::move(mesh)};
}

template <index_t dim>
struct Faces {
    std::vector<std::unique_ptr<quarn::SurfaceMesh<dim>>> meshes;
    std::vector<std::reference_wrapper<const quarn::SurfaceMesh<dim>>> refs;
    std::size_t nb_triangles{0};

    void add(std::unique_ptr<quarn::SurfaceMesh<dim>> mesh) {
        nb_triangles += mesh->nb_polygons();
        refs.emplace_back(*mesh);
        meshes.push_back(std::move(mesh));
    }
};

quarn::Point<3> p3(double x, double y, double z) {
    return quarn::Point<3>({x, y, z});
}

// Every face of the nx x ny x nz grid of unit boxes, once.
Faces<3> box_grid_faces(index_t nx, index_t ny, index_t nz, index_t k) {
    Faces<3> faces;
    const auto x = p3(1, 0, 0);
    const auto y = p3(0, 1, 0);
    const auto z = p3(0, 0, 1);
    for (index_t i = 0; i <= nx; ++i) {
        for (index_t j = 0; j <= ny; ++j) {
            for (index_t l = 0; l <= nz; ++l) {
                const auto origin = p3(i, j, l);
                if (j < ny && l < nz) {
                    faces.add(face_mesh<3>(origin, y, z, k));
                }
                if (i < nx && l < nz) {
                    faces.add(face_mesh<3>(origin, x, z, k));
                }
                if (i < nx && j < ny) {
                    faces.add(face_mesh<3>(origin, x, y, k));
                }
            }
        }
    }
    return faces;
}

Faces<2> square_grid_faces(index_t n, index_t k) {
    Faces<2> faces;
    for (index_t i = 0; i < n; ++i) {
        for (index_t j = 0; j < n; ++j) {
            faces.add(face_mesh<2>(quarn::Point<2>({double(i), double(j)}),
                                   quarn::Point<2>({1., 0.}),
                                   quarn::Point<2>({0., 1.}), k));
        }
    }
    return faces;
}

template <typename Faces, typename Convert>
void run(benchmark::State& state, const Faces& faces, const Convert& convert) {
    std::size_t peak = 0;
    std::size_t nb_blocks = 0;
    for (auto _ : state) {
        const auto before = quarn::bench::current_bytes();
        quarn::bench::reset_peak();
        auto result = convert(faces);
        peak = std::max(peak, quarn::bench::peak_bytes() - before);
        if constexpr (std::is_same_v<decltype(result.model), quarn::BRep>) {
            nb_blocks = result.model.nb_blocks();
        }
        benchmark::DoNotOptimize(result.model.nb_surfaces());
        state.PauseTiming();
        {
            // Freed outside the timing.
            auto discarded = std::move(result);
        }
        state.ResumeTiming();
    }
    quarn::bench::set_triangle_counters(state, faces.nb_triangles);
    state.counters["surfaces"] = static_cast<double>(faces.meshes.size());
    state.counters["blocks"] = static_cast<double>(nb_blocks);
    state.counters["peak_bytes_per_triangle"] =
        static_cast<double>(peak) / faces.nb_triangles;
}

void BM_ConvertMeshesIntoBRep(benchmark::State& state) {
    quarn::QuarnConversionModelLibrary::initialize();
    const auto faces =
        box_grid_faces(10, 10, 3, static_cast<index_t>(state.range(0)));
    run(state, faces, [](const Faces<3>& input) {
        return quarn::convert_meshes_into_brep({}, {}, input.refs);
    });
}
BENCHMARK(BM_ConvertMeshesIntoBRep)
    ->Arg(7)
    ->Arg(22)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_ConvertMeshesIntoSection(benchmark::State& state) {
    quarn::QuarnConversionModelLibrary::initialize();
    const auto faces =
        square_grid_faces(32, static_cast<index_t>(state.range(0)));
    run(state, faces, [](const Faces<2>& input) {
        return quarn::convert_meshes_into_section({}, {}, input.refs);
    });
}
BENCHMARK(BM_ConvertMeshesIntoSection)
    ->Arg(7)
    ->Arg(22)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
} // namespace

BENCHMARK_MAIN();
