#include <quarn/mesh/surface_polygon_order.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include <quarn/geometry/bounding_box.h>
#include <quarn/geometry/distance.h>
#include <quarn/geometry/point.h>
#include <quarn/mesh/surface_mesh.h>

namespace quarn {
namespace {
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

// Spreads the bits of `value` (below 2^32 in 2D, 2^21 in 3D) so that
// dimension - 1 zero bits separate them.
template <index_t dimension>
std::uint64_t spread_bits(std::uint64_t value) {
    if constexpr (dimension == 2) {
        value = (value | (value << 16)) & 0x0000FFFF0000FFFFull;
        value = (value | (value << 8)) & 0x00FF00FF00FF00FFull;
        value = (value | (value << 4)) & 0x0F0F0F0F0F0F0F0Full;
        value = (value | (value << 2)) & 0x3333333333333333ull;
        value = (value | (value << 1)) & 0x5555555555555555ull;
    } else {
        value &= 0x1FFFFFull;
        value = (value | (value << 32)) & 0x1F00000000FFFFull;
        value = (value | (value << 16)) & 0x1F0000FF0000FFull;
        value = (value | (value << 8)) & 0x100F00F00F00F00Full;
        value = (value | (value << 4)) & 0x10C30C30C30C30C3ull;
        value = (value | (value << 2)) & 0x1249249249249249ull;
    }
    return value;
}

// Key bits: 16 per axis in 3D, 24 in 2D, far finer than any mesh.
constexpr unsigned KEY_BITS = 48;
constexpr unsigned DIGIT_BITS = 12;

// Sorts the (key, polygon) pairs by key, keeping the order of equal keys:
// least significant digit first radix sort, linear where a comparison
// sort of a million pairs is the slowest part of the ordering.
void radix_sort(std::vector<std::pair<std::uint64_t, index_t>>& keys) {
    constexpr std::size_t nb_buckets = std::size_t{1} << DIGIT_BITS;
    std::vector<std::pair<std::uint64_t, index_t>> sorted(keys.size());
    std::vector<std::size_t> offsets(nb_buckets + 1);
    for (unsigned shift = 0; shift < KEY_BITS; shift += DIGIT_BITS) {
        const auto digit = [shift](std::uint64_t key) {
            return static_cast<std::size_t>(key >> shift) & (nb_buckets - 1);
        };
        std::fill(offsets.begin(), offsets.end(), 0);
        for (const auto& entry : keys) {
            ++offsets[digit(entry.first) + 1];
        }
        for (std::size_t bucket = 0; bucket < nb_buckets; ++bucket) {
            offsets[bucket + 1] += offsets[bucket];
        }
        for (const auto& entry : keys) {
            sorted[offsets[digit(entry.first)]++] = entry;
        }
        keys.swap(sorted);
    }
}
} // namespace

template <index_t dimension>
std::vector<index_t> spatial_polygon_order(const SurfaceMesh<dimension>& mesh) {
    constexpr unsigned bits = KEY_BITS / dimension;
    constexpr auto cells = static_cast<double>((std::uint64_t{1} << bits) - 1);
    const auto nb = mesh.nb_polygons();
    std::vector<Point<dimension>> centres;
    centres.reserve(nb);
    BoundingBox<dimension> box;
    for (index_t polygon = 0; polygon < nb; ++polygon) {
        centres.push_back(polygon_centre(mesh, polygon));
        box.add_point(centres.back());
    }
    std::vector<std::pair<std::uint64_t, index_t>> keys(nb);
    for (index_t polygon = 0; polygon < nb; ++polygon) {
        const auto& centre = centres[polygon];
        std::uint64_t key = 0;
        for (index_t axis = 0; axis < dimension; ++axis) {
            const auto low = box.min().value(axis);
            const auto extent = box.max().value(axis) - low;
            const auto cell =
                extent > 0
                    ? std::floor((centre.value(axis) - low) / extent * cells)
                    : 0.;
            key |= spread_bits<dimension>(static_cast<std::uint64_t>(cell))
                   << axis;
        }
        keys[polygon] = {key, polygon};
    }
    radix_sort(keys);
    std::vector<index_t> old2new(nb);
    for (index_t position = 0; position < nb; ++position) {
        old2new[keys[position].second] = position;
    }
    return old2new;
}

template <index_t dimension>
bool has_spatially_coherent_polygon_order(const SurfaceMesh<dimension>& mesh) {
    const auto nb = mesh.nb_polygons();
    if (nb < 2) {
        return true;
    }
    // Evenly spread pairs tell as well as all of them on a large mesh.
    constexpr index_t MAX_PAIRS = 1u << 13;
    const auto nb_pairs = std::min(nb - 1, MAX_PAIRS);
    index_t far = 0;
    for (index_t pair = 0; pair < nb_pairs; ++pair) {
        const auto polygon =
            static_cast<index_t>(std::uint64_t{pair} * (nb - 1) / nb_pairs);
        const auto& first = mesh.point(mesh.polygon_vertex({polygon, 0}));
        const auto& second = mesh.point(mesh.polygon_vertex({polygon, 1}));
        const auto scale = 8 * point_point_distance(first, second);
        if (point_point_distance(polygon_centre(mesh, polygon),
                                 polygon_centre(mesh, polygon + 1)) > scale) {
            ++far;
        }
    }
    return far <= nb_pairs / 4;
}

template QUARN_MESH_API std::vector<index_t>
spatial_polygon_order(const SurfaceMesh<2>&);
template QUARN_MESH_API std::vector<index_t>
spatial_polygon_order(const SurfaceMesh<3>&);
template QUARN_MESH_API bool
has_spatially_coherent_polygon_order(const SurfaceMesh<2>&);
template QUARN_MESH_API bool
has_spatially_coherent_polygon_order(const SurfaceMesh<3>&);
} // namespace quarn
