// Spatial searches on large meshes: an AABB tree over the 1 M triangles of
// a UV sphere, inside tests of 1 M points of the sphere's box against a
// 100 k-triangle sphere, and a METIS partition of a block of about 1 M
// tetrahedra (55^3 cubes, 6 tetrahedra each) into 64 parts.
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "memory_tracker.h"
#include <quarn/basic/openquarn_exception.h>
#include <quarn/mesh/aabb_tree_creation.h>
#include <quarn/mesh/mesh_partitionner.h>
#include <quarn/mesh/openquarn_mesh_library.h>
#include <quarn/mesh/point_inside_closed_surface.h>
#include <quarn/mesh/tetrahedral_solid.h>
#include <quarn/mesh/tetrahedral_solid_builder.h>
#include <quarn/mesh/triangulated_surface.h>
#include <quarn/mesh/triangulated_surface_builder.h>

namespace {
using quarn::index_t;
using quarn::Point;

// A closed unit sphere of 2 m (p - 1) triangles: m meridians, p - 1
// rings of vertices, a vertex at each pole.
std::unique_ptr<quarn::TriangulatedSurface<3>> make_sphere(index_t meridians,
                                                           index_t parallels) {
    quarn::OpenQuarnMeshLibrary::initialize();
    auto mesh = quarn::TriangulatedSurface<3>::create();
    auto builder = quarn::TriangulatedSurfaceBuilder<3>::create(*mesh);
    // The south pole is created first, and the vertex lambda below assumes ring vertices start at
    // index 1.
    const auto south = builder->create_point(Point<3>({0., 0., -1.}));
    for (index_t ring = 1; ring < parallels; ++ring) {
        // The polar angle runs from the south pole. Because z is -cos(polar), ring 1 is the ring
        // closest to the south pole and ring parallels - 1 the one closest to the north.
        const auto polar = M_PI * ring / parallels;
        for (index_t i = 0; i < meridians; ++i) {
            const auto azimuth = 2. * M_PI * i / meridians;
            builder->create_point(Point<3>({std::sin(polar) * std::cos(azimuth),
                                            std::sin(polar) * std::sin(azimuth),
                                            -std::cos(polar)}));
        }
    }
    const auto north = builder->create_point(Point<3>({0., 0., 1.}));
    // i % meridians wraps index meridians back to 0 to close the seam. With 1,000 meridians,
    // vertex(1, 1000) = 1 = vertex(1, 0).
    const auto vertex = [meridians](index_t ring, index_t i) {
        return 1 + (ring - 1) * meridians + i % meridians;
    };
    // Each meridian adds 2 cap triangles plus 2 for every quad between rings 1 and parallels - 1,
    // so 2 (p - 1) triangles in all. With (1000, 501) that gives 2 * 1000 * 500 = 1,000,000.
    for (index_t i = 0; i < meridians; ++i) {
        // Each cap lists its ring edge in the opposite direction to the adjacent quad triangle, so
        // every triangle winds the same way.
        builder->create_polygon({south, vertex(1, i + 1), vertex(1, i)});
        builder->create_polygon(
            {north, vertex(parallels - 1, i), vertex(parallels - 1, i + 1)});
        for (index_t ring = 1; ring + 1 < parallels; ++ring) {
            const std::array<index_t, 4> quad{
                vertex(ring, i), vertex(ring, i + 1), vertex(ring + 1, i + 1),
                vertex(ring + 1, i)};
            // The quad is split along its diagonal quad[0]-quad[2].
            builder->create_polygon({quad[0], quad[1], quad[2]});
            builder->create_polygon({quad[0], quad[2], quad[3]});
        }
    }
    return mesh;
}

// The cache keeps one sphere per (meridians, parallels) pair for the whole run. operator[] inserts
// an empty pointer on the first request, and that pointer is then filled. The returned reference
// stays valid because map entries and the meshes they own do not move.
const quarn::TriangulatedSurface<3>& sphere(index_t meridians,
                                            index_t parallels) {
    static std::map<std::pair<index_t, index_t>,
                    std::unique_ptr<quarn::TriangulatedSurface<3>>>
        spheres;
    auto& mesh = spheres[{meridians, parallels}];
    if (!mesh) {
        mesh = make_sphere(meridians, parallels);
    }
    return *mesh;
}

void set_rate(benchmark::State& state, std::size_t count) {
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * count));
}

// Polygon boxes and tree over 1 M triangles; reports the heap the tree
// keeps per triangle.
void BM_AABBTreeCreation(benchmark::State& state) {
    const auto& mesh = sphere(1000, 501);
    double bytes = 0;
    for (auto _ : state) {
        // The bytes are read while the tree is alive. Its destruction at the end of each iteration
        // is inside the timed loop.
        const auto baseline = quarn::bench::current_bytes();
        auto tree = quarn::create_aabb_tree(mesh);
        benchmark::DoNotOptimize(tree.bounding_box());
        // The result is the tree's heap per triangle, with the last iteration's value reported.
        bytes = static_cast<double>(quarn::bench::current_bytes() - baseline) /
                mesh.nb_polygons();
    }
    set_rate(state, mesh.nb_polygons());
    state.counters["triangles"] = mesh.nb_polygons();
    state.counters["bytes_per_triangle"] = bytes;
}
BENCHMARK(BM_AABBTreeCreation)->Unit(benchmark::kMillisecond)->Iterations(3);

// The tree alone, from boxes computed beforehand.
void BM_AABBTreeFromBoxes(benchmark::State& state) {
    const auto& mesh = sphere(1000, 501);
    // Box i collects the vertices of polygon i. The boxes are computed before the loop, so only
    // tree construction is timed.
    std::vector<quarn::BoundingBox<3>> boxes(mesh.nb_polygons());
    for (index_t polygon = 0; polygon < mesh.nb_polygons(); ++polygon) {
        for (const auto vertex : mesh.polygon_vertices(polygon)) {
            boxes[polygon].add_point(mesh.point(vertex));
        }
    }
    for (auto _ : state) {
        quarn::AABBTree<3> tree{boxes};
        benchmark::DoNotOptimize(tree.bounding_box());
    }
    set_rate(state, boxes.size());
}
BENCHMARK(BM_AABBTreeFromBoxes)->Unit(benchmark::kMillisecond)->Iterations(3);

// 1 M points spread over the sphere's box (52 % inside the sphere),
// against 2 * 316 * 158 = 99 856 triangles. Points are all in the tree's
// box, so none takes the early exit.
void BM_PointInsideClosedSurface(benchmark::State& state) {
    // (316, 159) gives 2 * 316 * 158 triangles.
    const auto& mesh = sphere(316, 159);
    const auto tree = quarn::create_aabb_tree(mesh);
    // The fixed seed gives every run the same points. Coordinates are uniform in [-1, 1), which is
    // the unit sphere's box.
    std::mt19937_64 random{5};
    std::uniform_real_distribution<double> coordinate{-1., 1.};
    std::vector<Point<3>> points(1000000);
    for (auto& point : points) {
        point = Point<3>(
            {coordinate(random), coordinate(random), coordinate(random)});
    }
    index_t inside = 0;
    index_t wrong = 0;
    index_t undecided = 0;
    for (auto _ : state) {
        // The counts are reset on every iteration so that they report a single pass.
        inside = 0;
        wrong = 0;
        undecided = 0;
        for (const auto& point : points) {
            try {
                const auto position =
                    quarn::is_point_inside_closed_surface(point, mesh, tree);
                const auto is_inside = position == quarn::Position::inside;
                inside += is_inside;
                // The facets lie within 1e-3 of the unit sphere.
                const auto radius = quarn::Vector<3>{point}.length();
                // Points within 1e-3 of radius 1 are skipped because the facetted surface may
                // classify them either way. Only points clearly inside or outside are counted as
                // wrong.
                if (std::fabs(radius - 1.) > 1e-3 &&
                    is_inside != (radius < 1.)) {
                    ++wrong;
                }
            } catch (const quarn::OpenQuarnException&) {
                ++undecided;
            }
        }
    }
    set_rate(state, points.size());
    state.counters["triangles"] = mesh.nb_polygons();
    state.counters["inside"] = inside;
    state.counters["wrong"] = wrong;
    state.counters["undecided"] = undecided;
}
BENCHMARK(BM_PointInsideClosedSurface)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// A block of cubes^3 unit cubes, each cut into the 6 tetrahedra around
// its main diagonal, with adjacency computed.
std::unique_ptr<quarn::TetrahedralSolid<3>> make_block(index_t cubes) {
    quarn::OpenQuarnMeshLibrary::initialize();
    auto solid = quarn::TetrahedralSolid<3>::create();
    auto builder = quarn::TetrahedralSolidBuilder<3>::create(*solid);
    const auto side = cubes + 1;
    for (index_t z = 0; z < side; ++z) {
        for (index_t y = 0; y < side; ++y) {
            for (index_t x = 0; x < side; ++x) {
                builder->create_point(
                    Point<3>({static_cast<double>(x), static_cast<double>(y),
                              static_cast<double>(z)}));
            }
        }
    }
    // A step along x, y or z moves the point index by 1, side or side^2.
    const std::array<index_t, 3> strides{1, side, side * side};
    for (index_t z = 0; z < cubes; ++z) {
        for (index_t y = 0; y < cubes; ++y) {
            for (index_t x = 0; x < cubes; ++x) {
                const auto origin = x + side * (y + side * z);
                // Each order of the axes is one path from the lowest to the
                // highest corner; odd orders are flipped to keep volumes
                // positive.
                std::array<int, 3> axes{0, 1, 2};
                int order = 0;
                do {
                    std::array<index_t, 4> tetrahedron{origin};
                    for (int step = 0; step < 3; ++step) {
                        // With side 56, order 0 from origin 0 gives 0, 1, 57, 3193.
                        tetrahedron[step + 1] =
                            tetrahedron[step] + strides[axes[step]];
                    }
                    if (order == 1 || order == 2 || order == 5) {
                        std::swap(tetrahedron[2], tetrahedron[3]);
                    }
                    builder->create_tetrahedron(tetrahedron);
                    ++order;
                } while (std::next_permutation(axes.begin(), axes.end()));
            }
        }
    }
    // The partition and the cut count below both need adjacency.
    builder->compute_polyhedron_adjacencies();
    return solid;
}

void BM_MeshPartitionner(benchmark::State& state) {
    // The block is built once before the loop, so building it is not timed. range(0) is the part
    // count given by Arg.
    const auto solid = make_block(55);
    const auto nb_parts = static_cast<index_t>(state.range(0));
    std::vector<std::vector<index_t>> parts;
    for (auto _ : state) {
        parts = quarn::mesh_partitionner(*solid, {nb_parts});
    }
    // part_of maps each tetrahedron to its part. Tetrahedra that appear in no part keep 0.
    std::vector<index_t> part_of(solid->nb_polyhedra());
    // smallest starts at the total count so that the first part lowers it.
    std::size_t smallest = solid->nb_polyhedra();
    std::size_t largest = 0;
    for (index_t part = 0; part < parts.size(); ++part) {
        smallest = std::min(smallest, parts[part].size());
        largest = std::max(largest, parts[part].size());
        for (const auto polyhedron : parts[part]) {
            part_of[polyhedron] = part;
        }
    }
    index_t cut = 0;
    index_t facets = 0;
    for (index_t t = 0; t < solid->nb_polyhedra(); ++t) {
        for (quarn::local_index_t f = 0; f < 4; ++f) {
            const auto adjacent = solid->polyhedron_adjacent({t, f});
            // An empty optional means a border facet. Requiring *adjacent > t counts each inner
            // facet once. That gives (4 * 998,250 - 36,300) / 2 = 1,978,350 for 55 cubes.
            if (adjacent && *adjacent > t) {
                ++facets;
                // cut counts the inner facets whose two tetrahedra lie in different parts.
                cut += part_of[*adjacent] != part_of[t];
            }
        }
    }
    set_rate(state, solid->nb_polyhedra());
    state.counters["tetrahedra"] = solid->nb_polyhedra();
    state.counters["inner_facets"] = facets;
    state.counters["edge_cut"] = cut;
    state.counters["smallest_part"] = static_cast<double>(smallest);
    state.counters["largest_part"] = static_cast<double>(largest);
}
// The benchmark runs once, with 64 parts.
BENCHMARK(BM_MeshPartitionner)
    ->Arg(64)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
} // namespace

BENCHMARK_MAIN();
