// Native model files: save and load of a BRep with one triangulated
// surface of about 1 M triangles (708 x 708 squares, 502 k vertices) and
// one tetrahedral block of about 1 M tetrahedra (55^3 cubes of 6, 176 k
// vertices), adjacency computed, every mesh vertex registered on a unique
// vertex of its own. Argument 0 keeps the grid order, 1 shuffles the
// elements so that neighbours are far apart in index (longer adjacency
// codes). Throughput counts file bytes; the counters compare the file
// with the raw arrays: points and element vertices ("core"), plus one
// u32 per adjacency side and two per registration ("all").
// BM_LoadCostlyFile loads files shaped to cost the loader most memory per
// byte, BM_RefuseWideLayout times the refusal of a small file whose
// polyhedra would each walk tens of thousands of facet vertices; both
// report the heap peak over the file size ("peak_heap_over_file"), the
// constant native_files.h states.
#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "memory_tracker.h"
#include <quarn/basic/openquarn_exception.h>
#include <quarn/mesh/detail/binary_stream_writer.h>
#include <quarn/mesh/solid_mesh_builder.h>
#include <quarn/mesh/surface_mesh_builder.h>
#include <quarn/mesh/tetrahedral_solid_builder.h>
#include <quarn/model/brep.h>
#include <quarn/model/brep_builder.h>
#include <quarn/model/native_files.h>
#include <quarn/model/openquarn_model_library.h>

namespace {
using quarn::index_t;
constexpr index_t SQUARES = 708;
constexpr index_t CUBES = 55;

struct Fixture {
    std::unique_ptr<quarn::BRep> brep;
    double core_bytes{0};
    double all_bytes{0};
};

index_t add_surface(quarn::BRepBuilder& builder, std::mt19937_64* random) {
    const auto id =
        builder.add_surface(quarn::MeshImpl{"OpenQuarnTriangulatedSurface3D"});
    auto mesh = builder.surface_mesh_builder(id);
    for (index_t j = 0; j <= SQUARES; ++j) {
        for (index_t i = 0; i <= SQUARES; ++i) {
            mesh->create_point(quarn::Point<3>{
                {static_cast<double>(i), static_cast<double>(j), 0.}});
        }
    }
    std::vector<std::array<index_t, 3>> triangles;
    for (index_t j = 0; j < SQUARES; ++j) {
        for (index_t i = 0; i < SQUARES; ++i) {
            const auto corner = j * (SQUARES + 1) + i;
            triangles.push_back({corner, corner + 1, corner + SQUARES + 2});
            triangles.push_back(
                {corner, corner + SQUARES + 2, corner + SQUARES + 1});
        }
    }
    if (random != nullptr) {
        std::shuffle(triangles.begin(), triangles.end(), *random);
    }
    for (const auto& triangle : triangles) {
        mesh->create_polygon(triangle);
    }
    mesh->compute_polygon_adjacencies();
    return static_cast<index_t>(triangles.size());
}

index_t add_block(quarn::BRepBuilder& builder, std::mt19937_64* random) {
    const auto id =
        builder.add_block(quarn::MeshImpl{"OpenQuarnTetrahedralSolid3D"});
    auto mesh = builder.block_mesh_builder(id);
    auto& tetrahedra_builder =
        dynamic_cast<quarn::TetrahedralSolidBuilder<3>&>(*mesh);
    constexpr index_t side = CUBES + 1;
    for (index_t z = 0; z < side; ++z) {
        for (index_t y = 0; y < side; ++y) {
            for (index_t x = 0; x < side; ++x) {
                mesh->create_point(quarn::Point<3>{
                    {static_cast<double>(x), static_cast<double>(y),
                     static_cast<double>(z) + 10.}});
            }
        }
    }
    // Each axis permutation is the path 000 -> 111 of one tetrahedron;
    // odd permutations are swapped to a positive volume.
    const std::array<std::array<int, 3>, 6> paths{
        {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}, {0, 2, 1}, {2, 1, 0}, {1, 0, 2}}};
    std::vector<std::array<index_t, 4>> tetrahedra;
    for (index_t z = 0; z < CUBES; ++z) {
        for (index_t y = 0; y < CUBES; ++y) {
            for (index_t x = 0; x < CUBES; ++x) {
                for (std::size_t p = 0; p < paths.size(); ++p) {
                    std::array<index_t, 3> at{x, y, z};
                    std::array<index_t, 4> tetrahedron;
                    tetrahedron[0] = at[0] + side * (at[1] + side * at[2]);
                    for (int step = 0; step < 3; ++step) {
                        ++at[paths[p][step]];
                        tetrahedron[step + 1] =
                            at[0] + side * (at[1] + side * at[2]);
                    }
                    if (p >= 3) {
                        std::swap(tetrahedron[2], tetrahedron[3]);
                    }
                    tetrahedra.push_back(tetrahedron);
                }
            }
        }
    }
    if (random != nullptr) {
        std::shuffle(tetrahedra.begin(), tetrahedra.end(), *random);
    }
    for (const auto& tetrahedron : tetrahedra) {
        tetrahedra_builder.create_tetrahedron(tetrahedron);
    }
    mesh->compute_polyhedron_adjacencies();
    return static_cast<index_t>(tetrahedra.size());
}

void register_vertices(quarn::BRep& brep, quarn::BRepBuilder& builder) {
    index_t nb_vertices = 0;
    for (const auto& surface : brep.surfaces()) {
        nb_vertices += surface.mesh().nb_vertices();
    }
    for (const auto& block : brep.blocks()) {
        nb_vertices += block.mesh().nb_vertices();
    }
    auto unique = builder.create_unique_vertices(nb_vertices);
    for (const auto& surface : brep.surfaces()) {
        for (index_t v = 0; v < surface.mesh().nb_vertices(); ++v) {
            builder.set_unique_vertex({surface.component_id(), v}, unique++);
        }
    }
    for (const auto& block : brep.blocks()) {
        for (index_t v = 0; v < block.mesh().nb_vertices(); ++v) {
            builder.set_unique_vertex({block.component_id(), v}, unique++);
        }
    }
}

// Returns the model of the argument; one model is kept at a time.
const Fixture& fixture(bool shuffled) {
    static std::optional<bool> current;
    static Fixture instance;
    if (current == shuffled) {
        return instance;
    }
    quarn::OpenQuarnModelLibrary::initialize();
    instance = Fixture{};
    instance.brep = std::make_unique<quarn::BRep>();
    auto& brep = *instance.brep;
    quarn::BRepBuilder builder{brep};
    std::mt19937_64 random{42};
    auto* order = shuffled ? &random : nullptr;
    const auto nb_triangles = add_surface(builder, order);
    const auto nb_tetrahedra = add_block(builder, order);
    register_vertices(brep, builder);
    const double nb_vertices = brep.nb_unique_vertices();
    instance.core_bytes =
        24. * nb_vertices + 12. * nb_triangles + 16. * nb_tetrahedra;
    instance.all_bytes = instance.core_bytes +
                         4. * (3. * nb_triangles + 4. * nb_tetrahedra) +
                         8. * nb_vertices;
    current = shuffled;
    return instance;
}

std::string file_path() {
    return (std::filesystem::temp_directory_path() /
            "quarn_native_files_bench.oq_brep")
        .string();
}

void report(benchmark::State& state, const Fixture& model, double file_bytes) {
    state.SetBytesProcessed(
        static_cast<int64_t>(state.iterations() * file_bytes));
    state.counters["file_MB"] = file_bytes / 1e6;
    state.counters["file_over_core"] = file_bytes / model.core_bytes;
    state.counters["file_over_all"] = file_bytes / model.all_bytes;
}

void BM_SaveBRep(benchmark::State& state) {
    const auto& model = fixture(state.range(0) != 0);
    const auto path = file_path();
    for (auto _ : state) {
        quarn::save_brep(*model.brep, path);
    }
    report(state, model, static_cast<double>(std::filesystem::file_size(path)));
    std::remove(path.c_str());
}
BENCHMARK(BM_SaveBRep)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// Loads the file `path` once per iteration; sets the heap peak of a load
// over the file size and returns the file size.
double time_loads(benchmark::State& state, const std::string& path) {
    const auto file_bytes =
        static_cast<double>(std::filesystem::file_size(path));
    double peak = 0;
    for (auto _ : state) {
        const auto baseline = quarn::bench::current_bytes();
        quarn::bench::reset_peak();
        auto loaded = quarn::load_brep(path);
        benchmark::DoNotOptimize(loaded.nb_blocks());
        state.PauseTiming();
        peak = static_cast<double>(quarn::bench::peak_bytes() - baseline);
        { const auto discarded = std::move(loaded); }
        state.ResumeTiming();
    }
    state.counters["peak_heap_over_file"] = peak / file_bytes;
    return file_bytes;
}

// Also reports the heap peak of a load over the file size.
void BM_LoadBRep(benchmark::State& state) {
    const auto& model = fixture(state.range(0) != 0);
    const auto path = file_path();
    quarn::save_brep(*model.brep, path);
    report(state, model, time_loads(state, path));
    std::remove(path.c_str());
}
BENCHMARK(BM_LoadBRep)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// One save then one load: the throughput of the round trip.
void BM_SaveAndLoadBRep(benchmark::State& state) {
    const auto& model = fixture(state.range(0) != 0);
    const auto path = file_path();
    for (auto _ : state) {
        quarn::save_brep(*model.brep, path);
        auto loaded = quarn::load_brep(path);
        benchmark::DoNotOptimize(loaded.nb_blocks());
        state.PauseTiming();
        { const auto discarded = std::move(loaded); }
        state.ResumeTiming();
    }
    report(state, model, static_cast<double>(std::filesystem::file_size(path)));
    std::remove(path.c_str());
}
BENCHMARK(BM_SaveAndLoadBRep)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
// ---- Files that cost the loader most per byte ---------------------------
//
// Argument: 0 polyhedra at the layout limit (255 vertices, 255 facets of
// 10) all on the same 255 vertices, with edge and facet lists; 1 the same
// polyhedra each on 255 vertices of its own; 2 corners of one point each,
// registered; 3 unique vertices without registration. Each file is about
// 10 MB. The counters give the heap peak and the time per file byte.

constexpr index_t WIDE_SIZE = 255;
constexpr index_t WIDE_FACET_SIZE = 10;

// The layout of the wide polyhedra: facet f goes from local vertex f on.
std::vector<std::vector<quarn::local_index_t>> wide_facets() {
    std::vector<std::vector<quarn::local_index_t>> facets(WIDE_SIZE);
    for (index_t facet = 0; facet < WIDE_SIZE; ++facet) {
        for (index_t k = 0; k < WIDE_FACET_SIZE; ++k) {
            facets[facet].push_back(
                static_cast<quarn::local_index_t>((facet + k) % WIDE_SIZE));
        }
    }
    return facets;
}

void add_wide_polyhedra(quarn::BRep& brep, quarn::BRepBuilder& builder,
                        index_t nb_polyhedra, bool shared_vertices) {
    const auto id =
        builder.add_block(quarn::MeshImpl{"OpenQuarnPolyhedralSolid3D"});
    auto mesh = builder.block_mesh_builder(id);
    const auto facets = wide_facets();
    std::vector<index_t> vertices(WIDE_SIZE);
    for (index_t polyhedron = 0; polyhedron < nb_polyhedra; ++polyhedron) {
        if (polyhedron == 0 || !shared_vertices) {
            for (auto& vertex : vertices) {
                vertex = mesh->create_point(quarn::Point<3>{
                    {static_cast<double>(vertex), 1. * polyhedron, 0.}});
            }
        }
        mesh->create_polyhedron(vertices, facets);
    }
    mesh->compute_polyhedron_adjacencies();
    auto& solid = brep.modifiable_block(id).get_modifiable_mesh();
    solid.enable_edges();
    solid.enable_facets();
}

std::unique_ptr<quarn::BRep> costly_model(int shape) {
    quarn::OpenQuarnModelLibrary::initialize();
    auto brep = std::make_unique<quarn::BRep>();
    quarn::BRepBuilder builder{*brep};
    switch (shape) {
    case 0:
        add_wide_polyhedra(*brep, builder, 8000, true);
        break;
    case 1:
        add_wide_polyhedra(*brep, builder, 1500, false);
        break;
    case 2: {
        constexpr index_t NB_CORNERS = 80000;
        builder.create_unique_vertices(NB_CORNERS);
        for (index_t corner = 0; corner < NB_CORNERS; ++corner) {
            const auto id = builder.add_corner();
            builder.corner_mesh_builder(id)->create_point(
                quarn::Point<3>{{1. * corner, 0., 0.}});
            builder.set_unique_vertex({brep->corner(id).component_id(), 0},
                                      corner);
        }
        break;
    }
    default:
        builder.create_unique_vertices(10000000);
        break;
    }
    return brep;
}

void BM_LoadCostlyFile(benchmark::State& state) {
    const auto path = file_path();
    {
        const auto model = costly_model(static_cast<int>(state.range(0)));
        quarn::save_brep(*model, path);
    }
    const auto file_bytes = time_loads(state, path);
    state.SetBytesProcessed(
        static_cast<int64_t>(state.iterations() * file_bytes));
    state.counters["file_MB"] = file_bytes / 1e6;
    std::remove(path.c_str());
}
BENCHMARK(BM_LoadCostlyFile)
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The 148 KB file of 60 polyhedra of 255 facets of all their 255 vertices
// (a layout beyond the limit), written record by record: how fast and how
// lightly it is refused.
void BM_RefuseWideLayout(benchmark::State& state) {
    using quarn::detail::BinaryStreamWriter;
    const auto path = file_path();
    {
        std::ofstream file{path, std::ios::binary | std::ios::trunc};
        BinaryStreamWriter writer{file};
        writer.write_bytes("OQ-BREP", 8);
        writer.write_u32(1);
        for (const auto* tag : {"CRNR", "LINE", "SURF"}) {
            writer.write_tag(tag);
            writer.write_u32(0);
        }
        writer.write_tag("BLCK");
        writer.write_u32(1);
        writer.write_uuid(quarn::uuid{});
        writer.write_bool(false);
        writer.write_bool(true);
        writer.write_tag("MESH");
        writer.write_u8(5);
        writer.write_u8(3);
        writer.write_text("OpenQuarnPolyhedralSolid3D", "key");
        writer.write_uuid(quarn::uuid{});
        writer.write_bool(false);
        writer.write_u32(WIDE_SIZE);
        for (index_t k = 0; k < 3 * WIDE_SIZE; ++k) {
            writer.write_f64(k);
        }
        writer.write_u32(0);
        writer.write_u32(60);
        writer.write_u8(1);
        writer.write_u32(1);
        writer.write_u8(WIDE_SIZE);
        writer.write_u8(WIDE_SIZE);
        for (index_t facet = 0; facet < WIDE_SIZE; ++facet) {
            writer.write_u8(WIDE_SIZE);
            for (index_t k = 0; k < WIDE_SIZE; ++k) {
                writer.write_u8(
                    static_cast<std::uint8_t>((facet + k) % WIDE_SIZE));
            }
        }
        std::vector<index_t> vertices(WIDE_SIZE);
        for (index_t k = 0; k < WIDE_SIZE; ++k) {
            vertices[k] = k;
        }
        for (int polyhedron = 0; polyhedron < 60; ++polyhedron) {
            writer.write_varint(0);
            writer.write_u32s(vertices);
        }
        for (index_t side = 0; side < 60 * WIDE_SIZE; ++side) {
            writer.write_signed_varint(0);
        }
        writer.write_u32(0);
        writer.write_bool(false);
        writer.write_bool(false);
        for (const auto* tag :
             {"MBND", "CCOL", "LCOL", "SCOL", "RELS", "UVTX"}) {
            writer.write_tag(tag);
            writer.write_u32(0);
        }
        writer.write_tag("END.");
        writer.write_checksum();
        writer.flush();
    }
    const auto file_bytes =
        static_cast<double>(std::filesystem::file_size(path));
    double peak = 0;
    quarn::OpenQuarnModelLibrary::initialize();
    for (auto _ : state) {
        const auto baseline = quarn::bench::current_bytes();
        quarn::bench::reset_peak();
        try {
            quarn::load_brep(path);
            state.SkipWithError("the file was loaded");
        } catch (const quarn::OpenQuarnException&) {
        }
        peak = static_cast<double>(quarn::bench::peak_bytes() - baseline);
    }
    state.counters["file_KB"] = file_bytes / 1e3;
    state.counters["peak_heap_over_file"] = peak / file_bytes;
    std::remove(path.c_str());
}
BENCHMARK(BM_RefuseWideLayout)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace

BENCHMARK_MAIN();
