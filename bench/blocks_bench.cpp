// Block finding on a grid of boxes: 6 x 6 x 6 unit cells whose 756 faces
// are each a surface, triangulated as a k x k grid of squares, with one
// line (k edges) on every cell edge; walls between cells are shared, so
// every cell is a block. k = 8 gives about 97 k triangles, k = 26 about
// 1 M. Measured: determine_blocks then build_blocks, with the peak memory
// they add per triangle.
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include <benchmark/benchmark.h>

#include "memory_tracker.h"
#include "triangle_grid.h"
#include <quarn/conversion/blocks/build_blocks.h>
#include <quarn/conversion/blocks/determine_blocks.h>
#include <quarn/conversion/common/quarn_conversion_model_library.h>
#include <quarn/mesh/edged_curve_builder.h>
#include <quarn/mesh/mesh_factory.h>
#include <quarn/mesh/surface_mesh_builder.h>
#include <quarn/mesh/triangulated_surface.h>
#include <quarn/model/brep.h>
#include <quarn/model/brep_builder.h>

namespace {
using quarn::index_t;
constexpr index_t CELLS = 6;

struct BoxGrid {
    quarn::BRep brep;
    std::size_t nb_triangles{0};
};

class BoxGridBuilder {
public:
    BoxGridBuilder(BoxGrid& grid, index_t k)
        : grid_(grid), builder_(grid.brep), k_(k) {}

    void build() {
        const auto impl = quarn::MeshFactory::default_impl(
            quarn::TriangulatedSurface<3>::type_name_static());
        for (index_t axis = 0; axis < 3; ++axis) {
            for (index_t position = 0; position <= CELLS; ++position) {
                for (index_t u = 0; u < CELLS; ++u) {
                    for (index_t v = 0; v < CELLS; ++v) {
                        add_face(impl, axis, position, u, v);
                    }
                }
            }
        }
        for (index_t axis = 0; axis < 3; ++axis) {
            for (index_t e = 0; e < CELLS; ++e) {
                for (index_t p = 0; p <= CELLS; ++p) {
                    for (index_t q = 0; q <= CELLS; ++q) {
                        add_line(axis, e, p, q);
                    }
                }
            }
        }
    }

private:
    using Lattice = std::array<index_t, 3>;

    // The two axes other than `axis`, increasing.
    static std::array<index_t, 2> others(index_t axis) {
        return axis == 0   ? std::array<index_t, 2>{1, 2}
               : axis == 1 ? std::array<index_t, 2>{0, 2}
                           : std::array<index_t, 2>{0, 1};
    }

    index_t unique_vertex(const Lattice& point) {
        const auto key =
            (static_cast<std::uint64_t>(point[0]) * 4096 + point[1]) * 4096 +
            point[2];
        const auto found = unique_.find(key);
        if (found != unique_.end()) {
            return found->second;
        }
        const auto created = builder_.create_unique_vertex();
        unique_.emplace(key, created);
        return created;
    }

    quarn::Point<3> point(const Lattice& lattice) const {
        return quarn::Point<3>({double(lattice[0]) / k_,
                                double(lattice[1]) / k_,
                                double(lattice[2]) / k_});
    }

    static std::uint64_t face_key(index_t axis, index_t position, index_t u,
                                  index_t v) {
        return ((axis * 64ULL + position) * 64 + u) * 64 + v;
    }

    // The face of the cell grid perpendicular to `axis` at `position`, over
    // cell (u, v) of the two other axes.
    void add_face(const quarn::MeshImpl& impl, index_t axis, index_t position,
                  index_t u, index_t v) {
        const auto& id = builder_.add_surface(impl);
        faces_.emplace(face_key(axis, position, u, v), id);
        const auto component = grid_.brep.surface(id).component_id();
        auto mesh = builder_.surface_mesh_builder(id);
        const auto axes = others(axis);
        for (index_t t = 0; t <= k_; ++t) {
            for (index_t s = 0; s <= k_; ++s) {
                Lattice lattice;
                lattice[axis] = position * k_;
                lattice[axes[0]] = u * k_ + s;
                lattice[axes[1]] = v * k_ + t;
                const auto vertex = mesh->create_point(point(lattice));
                builder_.set_unique_vertex({component, vertex},
                                           unique_vertex(lattice));
            }
        }
        const auto row = k_ + 1;
        for (index_t t = 0; t < k_; ++t) {
            for (index_t s = 0; s < k_; ++s) {
                const auto corner = t * row + s;
                mesh->create_polygon(std::array<index_t, 3>{corner, corner + 1,
                                                            corner + row + 1});
                mesh->create_polygon(std::array<index_t, 3>{
                    corner, corner + row + 1, corner + row});
            }
        }
        mesh->compute_polygon_adjacencies();
        grid_.nb_triangles += 2 * k_ * k_;
    }

    // The cell edge along `axis` from cell coordinate e to e + 1, at
    // positions (p, q) on the two other axes.
    void add_line(index_t axis, index_t e, index_t p, index_t q) {
        const auto& id = builder_.add_line();
        const auto& line = grid_.brep.line(id);
        const auto component = line.component_id();
        auto mesh = builder_.line_mesh_builder(id);
        const auto axes = others(axis);
        for (index_t s = 0; s <= k_; ++s) {
            Lattice lattice;
            lattice[axis] = e * k_ + s;
            lattice[axes[0]] = p * k_;
            lattice[axes[1]] = q * k_;
            const auto vertex = mesh->create_point(point(lattice));
            builder_.set_unique_vertex({component, vertex},
                                       unique_vertex(lattice));
            if (s > 0) {
                mesh->create_edge(vertex - 1, vertex);
            }
        }
        // The faces holding the edge: perpendicular to one of the other
        // axes, beside the edge along the last one.
        const auto bound = [&](index_t normal, index_t position,
                               index_t beside_axis, index_t beside) {
            for (const auto cell : {beside - 1, beside}) {
                if (cell >= CELLS) {
                    continue;
                }
                // Cell coordinates over the two axes other than `normal`,
                // in increasing axis order.
                const auto u = axis < beside_axis ? e : cell;
                const auto v = axis < beside_axis ? cell : e;
                builder_.add_line_surface_boundary_relationship(
                    line, grid_.brep.surface(
                              faces_.at(face_key(normal, position, u, v))));
            }
        };
        bound(axes[0], p, axes[1], q);
        bound(axes[1], q, axes[0], p);
    }

    BoxGrid& grid_;
    quarn::BRepBuilder builder_;
    index_t k_;
    std::unordered_map<std::uint64_t, index_t> unique_;
    std::unordered_map<std::uint64_t, quarn::uuid> faces_;
};

std::unique_ptr<BoxGrid> make_box_grid(index_t k) {
    quarn::QuarnConversionModelLibrary::initialize();
    auto grid = std::make_unique<BoxGrid>();
    BoxGridBuilder{*grid, k}.build();
    return grid;
}

// Each iteration works on a fresh model: removed relations leave slots
// behind in a model, so adding and removing blocks again and again would
// measure that growth instead.
void BM_DetermineAndBuildBlocks(benchmark::State& state) {
    const auto k = static_cast<index_t>(state.range(0));
    std::size_t peak = 0;
    std::size_t nb_triangles = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto grid = make_box_grid(k);
        nb_triangles = grid->nb_triangles;
        quarn::BRepBuilder builder{grid->brep};
        const auto baseline = quarn::bench::current_bytes();
        quarn::bench::reset_peak();
        state.ResumeTiming();
        const auto blocks = quarn::determine_blocks(grid->brep);
        const auto created = quarn::build_blocks(grid->brep, builder, blocks);
        state.PauseTiming();
        peak = std::max(peak, quarn::bench::peak_bytes() - baseline);
        if (created.size() != CELLS * CELLS * CELLS) {
            state.SkipWithError("wrong number of blocks");
        }
        grid.reset();
        state.ResumeTiming();
    }
    quarn::bench::set_triangle_counters(state, nb_triangles);
    state.counters["peak_bytes_per_triangle"] =
        static_cast<double>(peak) / static_cast<double>(nb_triangles);
}
BENCHMARK(BM_DetermineAndBuildBlocks)
    ->Arg(8)
    ->Arg(26)
    ->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
