/*
 * Orders the polygons of a 2D or 3D surface mesh for memory locality and tests whether an order
 * keeps neighbouring polygons close in space. spatial_polygon_order takes the vertex average of
 * each polygon and hands these centres to spatial_point_order. polygon_order_by_vertex_rank keys
 * each polygon by the smallest rank among its vertices and orders polygons by that key. Both
 * coherence checks share is_coherent: one samples the current order directly, the other first
 * inverts an old-to-new map into the polygon found at each new position.
 */
#include <quarn/mesh/surface_polygon_order.h>

#include <algorithm>
#include <cstdint>

#include <quarn/basic/concat.h>
#include <quarn/basic/detail/prefetch.h>
#include <quarn/basic/openquarn_exception.h>
#include <quarn/geometry/distance.h>
#include <quarn/geometry/point.h>
#include <quarn/geometry/spatial_order.h>
#include <quarn/mesh/detail/rank_order.h>
#include <quarn/mesh/surface_mesh.h>

namespace quarn {
namespace {
// Plain mean of the vertex points, not the area centroid, so it is cheap but can lean toward sides
// with more vertices.
template <index_t dimension>
Point<dimension> polygon_centre(const SurfaceMesh<dimension>& mesh,
                                index_t polygon) {
    const auto size = mesh.nb_polygon_vertices(polygon);
    Point<dimension> centre;
    for (local_index_t local = 0; local < size; ++local) {
        centre += mesh.point(mesh.polygon_vertex({polygon, local}));
    }
    // A polygon has at least three vertices: no division by zero.
    return centre * (1. / size);
}

// Checks evenly spread pairs of polygons consecutive in an order, given
// the polygon at each position of it.
template <index_t dimension, typename PolygonAt>
bool is_coherent(const SurfaceMesh<dimension>& mesh,
                 const PolygonAt& polygon_at) {
    const auto nb = mesh.nb_polygons();
    if (nb < 2) {
        return true;
    }
    // Evenly spread pairs tell as well as all of them on a large mesh.
    constexpr index_t MAX_PAIRS = 1u << 13;
    // Below MAX_PAIRS + 1 polygons every consecutive pair is tested, since nb_pairs is nb - 1 and
    // position equals pair.
    const auto nb_pairs = std::min(nb - 1, MAX_PAIRS);
    index_t far = 0;
    for (index_t pair = 0; pair < nb_pairs; ++pair) {
        // Spreads samples over the whole order and keeps position + 1 within range, because pair <
        // nb_pairs. With nb = 10001 and nb_pairs = 8192, the last pair gives 8191 * 10000 / 8192 =
        // 9998. The 64-bit product avoids overflow of pair * (nb - 1).
        const auto position =
            static_cast<index_t>(std::uint64_t{pair} * (nb - 1) / nb_pairs);
        const auto polygon = polygon_at(position);
        const auto& first = mesh.point(mesh.polygon_vertex({polygon, 0}));
        const auto& second = mesh.point(mesh.polygon_vertex({polygon, 1}));
        // Eight times the length of the polygon's first edge stands in for its local size, so the
        // test adapts to mesh density.
        const auto scale = 8 * point_point_distance(first, second);
        if (point_point_distance(
                polygon_centre(mesh, polygon),
                polygon_centre(mesh, polygon_at(position + 1))) > scale) {
            ++far;
        }
    }
    // At most a quarter of the sampled pairs may be far apart. Integer division makes this strict
    // on tiny meshes: with 3 pairs, no far pair is allowed.
    return far <= nb_pairs / 4;
}

// Throws an INVALID_INPUT mesh exception whose message names the operation and both counts.
void check_size(std::size_t size, index_t expected, const char* operation,
                const char* what) {
    if (size != expected) {
        throw OpenQuarnMeshException({}, ExceptionKind::INVALID_INPUT,
                                     concat("[", operation, "] ", size, " ",
                                            what, " given for ", expected));
    }
}
} // namespace

template <index_t dimension>
std::vector<index_t> spatial_polygon_order(const SurfaceMesh<dimension>& mesh) {
    const auto nb = mesh.nb_polygons();
    std::vector<Point<dimension>> centres;
    centres.reserve(nb);
    for (index_t polygon = 0; polygon < nb; ++polygon) {
        centres.push_back(polygon_centre(mesh, polygon));
    }
    return spatial_point_order<dimension>(centres);
}

template <index_t dimension>
std::vector<index_t>
polygon_order_by_vertex_rank(const SurfaceMesh<dimension>& mesh,
                             absl::Span<const index_t> ranks) {
    // Ranks are validated against the vertex count before any of them is read below.
    detail::check_ranks(ranks, mesh.nb_vertices(),
                        "polygon_order_by_vertex_rank");
    const auto nb = mesh.nb_polygons();
    const auto tables = mesh.polygon_tables();
    const auto nb_slots = tables.nb_slots();
    // Vertices of a soup come in random order: their ranks are read at
    // random, each asked for a few slots ahead.
    constexpr auto AHEAD = detail::PREFETCH_AHEAD;
    std::vector<index_t> key(nb);
    for (index_t polygon = 0; polygon < nb; ++polygon) {
        index_t smallest = NO_ID;
        for (auto slot = tables.offsets[polygon];
             slot < tables.offsets[polygon + 1]; ++slot) {
            // Slots of all polygons lie in one contiguous table, so the look-ahead crosses into
            // the next polygon. The guard stops it only at the table's end.
            if (slot + AHEAD < nb_slots) {
                detail::prefetch(&ranks[tables.vertices[slot + AHEAD]]);
            }
            // NO_ID, the largest index, never wins.
            smallest = std::min(smallest, ranks[tables.vertices[slot]]);
        }
        key[polygon] = smallest;
    }
    return detail::order_by_rank(key);
}

template <index_t dimension>
bool has_spatially_coherent_polygon_order(const SurfaceMesh<dimension>& mesh) {
    // With no reordering, position and polygon index coincide.
    return is_coherent(mesh, [](index_t position) { return position; });
}

template <index_t dimension>
bool has_spatially_coherent_polygon_order(const SurfaceMesh<dimension>& mesh,
                                          absl::Span<const index_t> old2new) {
    check_size(old2new.size(), mesh.nb_polygons(),
               "has_spatially_coherent_polygon_order", "new indices");
    // Inverts old2new. Entries out of range are skipped and duplicates overwrite one slot, so
    // either case leaves at least one NO_ID hole.
    std::vector<index_t> new2old(old2new.size(), NO_ID);
    for (index_t polygon = 0; polygon < old2new.size(); ++polygon) {
        if (old2new[polygon] < new2old.size()) {
            new2old[old2new[polygon]] = polygon;
        }
    }
    // A hole means old2new is not a permutation, because n writes can fill all n slots only if
    // every value is distinct and in range.
    if (std::find(new2old.begin(), new2old.end(), NO_ID) != new2old.end()) {
        throw OpenQuarnMeshException(
            {}, ExceptionKind::INVALID_INPUT,
            "[has_spatially_coherent_polygon_order] The new indices are not "
            "a permutation");
    }
    // Maps each new position back to the old polygon index that the mesh still uses.
    return is_coherent(
        mesh, [&new2old](index_t position) { return new2old[position]; });
}

// Explicit instantiations exported for 2D and 3D meshes, the only dimensions built into the
// library.
template QUARN_MESH_API std::vector<index_t>
spatial_polygon_order(const SurfaceMesh<2>&);
template QUARN_MESH_API std::vector<index_t>
spatial_polygon_order(const SurfaceMesh<3>&);
template QUARN_MESH_API bool
has_spatially_coherent_polygon_order(const SurfaceMesh<2>&);
template QUARN_MESH_API bool
has_spatially_coherent_polygon_order(const SurfaceMesh<3>&);
template QUARN_MESH_API std::vector<index_t>
polygon_order_by_vertex_rank(const SurfaceMesh<2>&, absl::Span<const index_t>);
template QUARN_MESH_API std::vector<index_t>
polygon_order_by_vertex_rank(const SurfaceMesh<3>&, absl::Span<const index_t>);
template QUARN_MESH_API bool
has_spatially_coherent_polygon_order(const SurfaceMesh<2>&,
                                     absl::Span<const index_t>);
template QUARN_MESH_API bool
has_spatially_coherent_polygon_order(const SurfaceMesh<3>&,
                                     absl::Span<const index_t>);
} // namespace quarn
