// Surface identification on a BRep made of a k x k x k grid of cubes
// whose every face is a surface of 2 s^2 triangles (756 surfaces), with a
// line on every cube edge. Side s = 8 gives about 100 k triangles, s = 26
// about 1 M. Three inputs:
// - consistent: the surfaces already agree with the lines;
// - split: one more line crosses every face, which splits in two;
// - regroup: every face is given as two half surfaces without line
//   between them, merged again (regroup_components).
// Reports triangles per second and the peak heap growth per triangle of
// the identification alone, then of the corner, line and surface
// identification together (building the model is not counted).
#include <array>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "memory_tracker.h"
#include "triangle_grid.h"
#include <quarn/conversion/common/quarn_conversion_model_library.h>
#include <quarn/conversion/identification/corners_lines_builder.h>
#include <quarn/conversion/identification/corners_lines_identifier.h>
#include <quarn/conversion/identification/identify_surfaces.h>
#include <quarn/mesh/surface_mesh_builder.h>
#include <quarn/model/brep.h>
#include <quarn/model/brep_builder.h>

namespace {
using quarn::index_t;
using quarn::NO_ID;
using quarn::Point;

constexpr index_t NB_CUBES = 6;

enum class Input { consistent, split, regroup };

// The lattice of the grid: points (x, y, z) with coordinates from 0 to
// NB_CUBES * side, each given a unique vertex when first used.
class Lattice {
public:
    explicit Lattice(index_t side)
        : size_(NB_CUBES * side + 1), ids_(size_ * size_ * size_, NO_ID) {}

    index_t unique_vertex(quarn::BRepBuilder& builder,
                          const std::array<index_t, 3>& at) {
        auto& id = ids_[(at[2] * size_ + at[1]) * size_ + at[0]];
        if (id == NO_ID) {
            id = builder.create_unique_vertex();
        }
        return id;
    }

private:
    index_t size_;
    std::vector<index_t> ids_;
};

Point<3> place(const std::array<index_t, 3>& at) {
    return Point<3>({double(at[0]), double(at[1]), double(at[2])});
}

// Adds the surface covering the square cells [u0, u1) x [v0, v1) of the
// plane where coordinate `axis` is `level`.
void add_face_surface(quarn::BRep& brep, quarn::BRepBuilder& builder,
                      Lattice& lattice, index_t axis, index_t level,
                      std::array<index_t, 2> u, std::array<index_t, 2> v) {
    const auto id =
        builder.add_surface(quarn::MeshImpl{"OpenQuarnTriangulatedSurface3D"});
    const auto component = brep.surface(id).component_id();
    auto mesh = builder.surface_mesh_builder(id);
    const auto at = [axis, level](index_t a, index_t b) {
        std::array<index_t, 3> point{};
        point[axis] = level;
        point[(axis + 1) % 3] = a;
        point[(axis + 2) % 3] = b;
        return point;
    };
    const auto width = u[1] - u[0] + 1;
    for (index_t b = v[0]; b <= v[1]; ++b) {
        for (index_t a = u[0]; a <= u[1]; ++a) {
            const auto vertex = mesh->create_point(place(at(a, b)));
            builder.set_unique_vertex({component, vertex},
                                      lattice.unique_vertex(builder, at(a, b)));
        }
    }
    for (index_t b = 0; b + v[0] < v[1]; ++b) {
        for (index_t a = 0; a + u[0] < u[1]; ++a) {
            const auto corner = b * width + a;
            mesh->create_polygon(
                std::array<index_t, 3>{corner, corner + 1, corner + width + 1});
            mesh->create_polygon(std::array<index_t, 3>{
                corner, corner + width + 1, corner + width});
        }
    }
    mesh->compute_polygon_adjacencies();
}

// Adds a line along `axis` from `start`, `length` lattice steps long.
void add_line(quarn::BRep& brep, quarn::BRepBuilder& builder, Lattice& lattice,
              index_t axis, std::array<index_t, 3> start, index_t length) {
    const auto id = builder.add_line();
    const auto component = brep.line(id).component_id();
    auto mesh = builder.line_mesh_builder(id);
    for (index_t step = 0; step <= length; ++step) {
        auto at = start;
        at[axis] += step;
        const auto vertex = mesh->create_point(place(at));
        builder.set_unique_vertex({component, vertex},
                                  lattice.unique_vertex(builder, at));
        if (step > 0) {
            mesh->create_edge(vertex - 1, vertex);
        }
    }
}

std::unique_ptr<quarn::BRep> make_cubes(index_t side, Input input) {
    auto brep = std::make_unique<quarn::BRep>();
    quarn::BRepBuilder builder{*brep};
    Lattice lattice{side};
    const auto half = side / 2;
    for (index_t axis = 0; axis < 3; ++axis) {
        for (index_t level = 0; level <= NB_CUBES; ++level) {
            for (index_t i = 0; i < NB_CUBES; ++i) {
                for (index_t j = 0; j < NB_CUBES; ++j) {
                    const std::array<index_t, 2> u{i * side, (i + 1) * side};
                    const std::array<index_t, 2> v{j * side, (j + 1) * side};
                    if (input == Input::regroup) {
                        add_face_surface(*brep, builder, lattice, axis,
                                         level * side, {u[0], u[0] + half}, v);
                        add_face_surface(*brep, builder, lattice, axis,
                                         level * side, {u[0] + half, u[1]}, v);
                    } else {
                        add_face_surface(*brep, builder, lattice, axis,
                                         level * side, u, v);
                    }
                    std::array<index_t, 3> start{};
                    start[axis] = level * side;
                    start[(axis + 1) % 3] = u[0];
                    start[(axis + 2) % 3] = v[0];
                    // The edge along v at u[0]; the others come from the
                    // neighbouring faces and the last row.
                    add_line(*brep, builder, lattice, (axis + 2) % 3, start,
                             side);
                    if (i + 1 == NB_CUBES) {
                        auto end = start;
                        end[(axis + 1) % 3] = u[1];
                        add_line(*brep, builder, lattice, (axis + 2) % 3, end,
                                 side);
                    }
                    if (input == Input::split) {
                        auto middle = start;
                        middle[(axis + 1) % 3] = u[0] + half;
                        add_line(*brep, builder, lattice, (axis + 2) % 3,
                                 middle, side);
                    }
                }
            }
        }
    }
    return brep;
}

// A wireframe holding the edges of the model's lines.
class LinesWireframe : public quarn::detail::CornersLinesBuilder<quarn::BRep> {
public:
    explicit LinesWireframe(quarn::BRep& brep)
        : quarn::detail::CornersLinesBuilder<quarn::BRep>(brep), brep_(brep) {
        build_wireframe_step();
    }

protected:
    void build_wireframe_step() override {
        for (const auto& line : brep_.lines()) {
            const auto& mesh = line.mesh();
            const auto id = line.component_id();
            for (index_t e = 0; e < mesh.nb_edges(); ++e) {
                const auto& ends = mesh.edge_vertices(e);
                const auto edge =
                    find_or_create_edge(
                        {brep_.unique_vertex({id, ends[0]}),
                         brep_.unique_vertex({id, ends[1]})},
                        {mesh.point(ends[0]), mesh.point(ends[1])})
                        .second;
                declare_line_edge(edge, line.id(), e);
            }
        }
    }

    bool is_corner(index_t) const override { return false; }

private:
    const quarn::BRep& brep_;
};

// Runs the identification on a fresh model per iteration: the surfaces
// alone on the wireframe of the model's lines, or (`with_corners_lines`)
// the corner and line identification first, whose wireframe the surface
// identification then reads.
void identify(benchmark::State& state, bool with_corners_lines) {
    quarn::QuarnConversionModelLibrary::initialize();
    const auto side = static_cast<index_t>(state.range(0));
    const auto input = static_cast<Input>(state.range(1));
    const bool regroup = input == Input::regroup;
    std::size_t nb_triangles = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto brep = make_cubes(side, input);
        nb_triangles = 0;
        std::vector<quarn::uuid> surfaces;
        for (const auto& surface : brep->surfaces()) {
            nb_triangles += surface.mesh().nb_polygons();
            surfaces.push_back(surface.id());
        }
        std::vector<quarn::uuid> lines;
        for (const auto& line : brep->lines()) {
            lines.push_back(line.id());
        }
        std::size_t before = 0;
        if (with_corners_lines) {
            before = quarn::bench::current_bytes();
            quarn::bench::reset_peak();
            state.ResumeTiming();
            quarn::internal::CornersLinesIdentifier<quarn::BRep> identifier{
                *brep, regroup};
            identifier.build_unique_edges_inventory();
            identifier.identify_corners_and_lines({}, lines);
            quarn::internal::identify_surfaces(
                *brep, identifier.model_builder(), identifier,
                identifier.mappings(), surfaces, regroup);
            state.PauseTiming();
        } else {
            LinesWireframe wireframe{*brep};
            quarn::BRepBuilder builder{*brep};
            quarn::BRepMappings mappings;
            before = quarn::bench::current_bytes();
            quarn::bench::reset_peak();
            state.ResumeTiming();
            quarn::internal::identify_surfaces(*brep, builder, wireframe,
                                               mappings, surfaces, regroup);
            state.PauseTiming();
        }
        state.counters["peak_bytes_per_triangle"] =
            double(quarn::bench::peak_bytes() - before) / nb_triangles;
        state.counters["surfaces"] = brep->nb_surfaces();
        brep.reset();
        state.ResumeTiming();
    }
    quarn::bench::set_triangle_counters(state, nb_triangles);
}

void BM_IdentifySurfaces(benchmark::State& state) {
    identify(state, false);
}
BENCHMARK(BM_IdentifySurfaces)
    ->ArgNames({"side", "input"})
    ->ArgsProduct({{8, 26}, {0, 1, 2}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_IdentifyCornersLinesAndSurfaces(benchmark::State& state) {
    identify(state, true);
}
BENCHMARK(BM_IdentifyCornersLinesAndSurfaces)
    ->ArgNames({"side", "input"})
    ->ArgsProduct({{8, 26}, {0, 1, 2}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
