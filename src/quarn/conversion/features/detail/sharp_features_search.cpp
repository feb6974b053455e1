/*
 * Finds sharp polygon edges on BRep surfaces and sharp vertices on lines, in parallel.
 * sharpness_threshold turns a user angle into a cosine, and both searches compare dot products
 * with it. Each model component is searched in its own task (search_components), capped by
 * run_on_threads. Inside a component the elements are cut into fixed ranges of RANGE_SIZE whose
 * lists are joined in range order (search_in_ranges), so the output is ordered by element index
 * whatever the thread count. Surface normals are computed first, and degenerate polygons borrow a
 * neighbour's normal before the edge test.
 */
#include <quarn/conversion/features/detail/sharp_features_search.h>

#include <cmath>
#include <optional>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include <quarn/basic/concat.h>
#include <quarn/conversion/common/quarn_conversion_exception.h>
#include <quarn/geometry/vector.h>
#include <quarn/model/brep.h>
#include <quarn/model/section.h>

namespace quarn {
namespace internal {
namespace {
constexpr double PI = 3.141592653589793;

// Elements per range of the parallel loops. The ranges, not the threads,
// decide how results are split, and their lists are joined in range
// order: the outcome is the same for any number of threads.
constexpr index_t RANGE_SIZE = 4096;

// Runs `search(first, last, list)` over consecutive ranges of [0, count)
// in parallel and returns the lists of the ranges joined in range order.
template <typename Value, typename Search>
std::vector<Value> search_in_ranges(index_t count, const Search& search) {
    // Ceiling division: count 10000 gives 3 ranges, [0, 4096), [4096, 8192) and [8192, 10000);
    // count 0 gives none and an empty result.
    const index_t nb_ranges = (count + RANGE_SIZE - 1) / RANGE_SIZE;
    // One list per range, each written by a single task, so no locking is needed.
    std::vector<std::vector<Value>> found(nb_ranges);
    tbb::parallel_for(
        tbb::blocked_range<index_t>{0, nb_ranges},
        [&](const tbb::blocked_range<index_t>& ranges) {
            for (auto r = ranges.begin(); r != ranges.end(); ++r) {
                const auto first = r * RANGE_SIZE;
                const auto last = std::min(count, first + RANGE_SIZE);
                search(first, last, found[r]);
            }
        });
    // A single range needs no join and is moved out whole.
    if (found.size() == 1) {
        return std::move(found.front());
    }
    std::size_t total = 0;
    for (const auto& list : found) {
        total += list.size();
    }
    std::vector<Value> joined;
    joined.reserve(total);
    for (const auto& list : found) {
        joined.insert(joined.end(), list.begin(), list.end());
    }
    return joined;
}

using Normals = std::vector<std::optional<Vector<3>>>;

Normals polygon_normals(const SurfaceMesh<3>& mesh) {
    // Sized up front so that each parallel task writes only its own slots.
    Normals normals(mesh.nb_polygons());
    tbb::parallel_for(
        tbb::blocked_range<index_t>{0, mesh.nb_polygons(), RANGE_SIZE},
        [&](const tbb::blocked_range<index_t>& polygons) {
            for (auto p = polygons.begin(); p != polygons.end(); ++p) {
                normals[p] = mesh.polygon_normal(p);
            }
        });
    return normals;
}

// Gives the polygons without a normal the normal of a neighbour, so that
// an edge between a degenerate polygon and its neighbours is judged like
// the surface around it rather than never.
void borrow_normals(const SurfaceMesh<3>& mesh, Normals& normals) {
    std::vector<index_t> stack;
    for (index_t polygon = 0; polygon < mesh.nb_polygons(); ++polygon) {
        if (normals[polygon]) {
            continue;
        }
        // The first adjacent polygon in edge order that has a normal wins.
        std::optional<Vector<3>> lent;
        for (local_index_t e = 0; e < mesh.nb_polygon_edges(polygon); ++e) {
            const auto adjacent = mesh.polygon_adjacent({polygon, e});
            if (adjacent && normals[*adjacent]) {
                lent = normals[*adjacent];
                break;
            }
        }
        // A polygon with no normal among its neighbours may still get one later, from the flood
        // started at another polygon.
        if (!lent) {
            continue;
        }
        normals[polygon] = lent;
        stack.push_back(polygon);
        while (!stack.empty()) {
            const auto current = stack.back();
            stack.pop_back();
            for (local_index_t e = 0; e < mesh.nb_polygon_edges(current); ++e) {
                const auto adjacent = mesh.polygon_adjacent({current, e});
                if (adjacent && !normals[*adjacent]) {
                    // The normal is set before the push, so each polygon enters the stack at most
                    // once and the flood ends.
                    normals[*adjacent] = lent;
                    stack.push_back(*adjacent);
                }
            }
        }
    }
}

std::vector<PolygonEdge> sharp_polygon_edges(const SurfaceMesh<3>& mesh,
                                             double threshold) {
    auto normals = polygon_normals(mesh);
    borrow_normals(mesh, normals);
    return search_in_ranges<PolygonEdge>(
        mesh.nb_polygons(),
        [tables = mesh.polygon_tables(), &normals, threshold](
            index_t first, index_t last, std::vector<PolygonEdge>& edges) {
            for (auto polygon = first; polygon < last; ++polygon) {
                const auto& normal = normals[polygon];
                if (!normal) {
                    continue;
                }
                // The adjacency slots of a polygon run from offsets[polygon] to offsets[polygon +
                // 1]; slot - begin is the local edge index.
                const auto begin = tables.offsets[polygon];
                const auto end = tables.offsets[polygon + 1];
                for (auto slot = begin; slot < end; ++slot) {
                    const auto adjacent = tables.adjacent_polygons[slot];
                    // Each inner edge once, from its lower polygon.
                    if (adjacent == NO_ID || adjacent < polygon ||
                        !normals[adjacent]) {
                        continue;
                    }
                    // The threshold for 100 degrees is cos 80° ≈ 0.17; perpendicular normals (dot
                    // 0) are sharp there, but not for 80 degrees (threshold ≈ -0.17).
                    if (normal->dot(*normals[adjacent]) <= threshold) {
                        edges.emplace_back(
                            polygon, static_cast<local_index_t>(slot - begin));
                    }
                }
            }
        });
}

template <index_t dimension>
std::vector<index_t> sharp_curve_vertices(const EdgedCurve<dimension>& mesh,
                                          double threshold) {
    return search_in_ranges<index_t>(
        mesh.nb_vertices(), [&mesh, threshold](index_t first, index_t last,
                                               std::vector<index_t>& found) {
            for (auto vertex = first; vertex < last; ++vertex) {
                const auto& ends = mesh.edges_around_vertex(vertex);
                // End vertices (one edge) and junctions (three or more) are never tested.
                if (ends.size() != 2) {
                    continue;
                }
                const auto& point = mesh.point(vertex);
                const auto& before =
                    mesh.point(mesh.edge_vertex(ends[0].opposite()));
                const auto& after =
                    mesh.point(mesh.edge_vertex(ends[1].opposite()));
                const auto incoming = Vector<dimension>{before, point};
                const auto outgoing = Vector<dimension>{point, after};
                // Both vectors are normalized, so the dot product is the cosine of the turn: a
                // right-angled turn gives 0.
                if (incoming.normalize().dot(outgoing.normalize()) <=
                    threshold) {
                    found.push_back(vertex);
                }
            }
        });
}
// Runs `work` on at most `nb_threads` threads, 0 meaning the machine's.
template <typename Work>
void run_on_threads(index_t nb_threads, const Work& work) {
    // Without a limit the work runs in the caller's current arena.
    if (nb_threads == 0) {
        work();
        return;
    }
    // The arena caps concurrency at `nb_threads` for all parallel loops run inside `work`, nested
    // ones included.
    tbb::task_arena arena{static_cast<int>(nb_threads)};
    arena.execute(work);
}

// Runs `search(component, result)` for every component of `components` in
// parallel, each writing only its own result, on at most `nb_threads`
// threads (0: the machine's); results come back in component order.
template <typename Result, typename Components, typename Search>
std::vector<Result> search_components(const Components& components,
                                      index_t nb_threads,
                                      const Search& search) {
    std::vector<Result> results(components.size());
    run_on_threads(nb_threads, [&] {
        // Each component index writes only its own result slot, which keeps results in component
        // order.
        tbb::parallel_for(index_t{0}, components.size(), [&](index_t c) {
            search(components[c], results[c]);
        });
    });
    return results;
}
} // namespace

double sharpness_threshold(double angle, const char* operation) {
    // The negated comparisons would let NaN through, hence the explicit isnan test.
    if (std::isnan(angle) || angle < 0 || angle > 180) {
        throw QuarnConversionModelException(
            {}, ExceptionKind::INVALID_INPUT,
            concat("[", operation,
                   "] The angle must be between 0 and 180 degrees, not ",
                   angle));
    }
    // For example, angle 90 gives cos 90° = 0, angle 180 gives 1 (every edge counts) and angle 0
    // gives -1.
    return std::cos((180. - angle) * PI / 180.);
}

std::vector<SharpSurfaceEdges> find_sharp_surface_edges(const BRep& model,
                                                        double threshold,
                                                        index_t nb_threads) {
    return search_components<SharpSurfaceEdges>(
        model.surfaces(), nb_threads,
        [threshold](const Surface<3>& surface, SharpSurfaceEdges& found) {
            // The id is set even for inactive surfaces, so the result lists every surface, in
            // order.
            found.surface = surface.id();
            if (surface.is_active()) {
                found.edges = sharp_polygon_edges(surface.mesh(), threshold);
            }
        });
}

template <typename Model>
std::vector<SharpLineVertices> find_sharp_line_vertices(const Model& model,
                                                        double threshold,
                                                        index_t nb_threads) {
    return search_components<SharpLineVertices>(
        model.lines(), nb_threads,
        [threshold](const Line<Model::dim>& line, SharpLineVertices& found) {
            // As for surfaces, inactive lines keep their slot with an empty vertex list.
            found.line = line.id();
            if (line.is_active()) {
                found.vertices = sharp_curve_vertices(line.mesh(), threshold);
            }
        });
}

// Explicit instantiations, so the template can be defined here and exported for Section and BRep.
template QUARN_CONVERSION_API std::vector<SharpLineVertices>
find_sharp_line_vertices(const Section&, double, index_t);
template QUARN_CONVERSION_API std::vector<SharpLineVertices>
find_sharp_line_vertices(const BRep&, double, index_t);
} // namespace internal
} // namespace quarn
