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

// Spreads the low `bits` bits of `value` so that `dimension` - 1 zero bits
// separate them.
template <index_t dimension>
std::uint64_t spread_bits(std::uint64_t value, unsigned bits) {
    std::uint64_t spread = 0;
    for (unsigned bit = 0; bit < bits; ++bit) {
        spread |= ((value >> bit) & 1u) << (bit * dimension);
    }
    return spread;
}
} // namespace

template <index_t dimension>
std::vector<index_t> spatial_polygon_order(const SurfaceMesh<dimension>& mesh) {
    // Keys of 63 (3D) or 64 (2D) bits.
    constexpr unsigned bits = 64 / dimension;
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
            key |=
                spread_bits<dimension>(static_cast<std::uint64_t>(cell), bits)
                << axis;
        }
        keys[polygon] = {key, polygon};
    }
    std::sort(keys.begin(), keys.end());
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
    index_t far = 0;
    auto previous = polygon_centre(mesh, 0);
    for (index_t polygon = 0; polygon + 1 < nb; ++polygon) {
        auto next = polygon_centre(mesh, polygon + 1);
        const auto& first = mesh.point(mesh.polygon_vertex({polygon, 0}));
        const auto& second = mesh.point(mesh.polygon_vertex({polygon, 1}));
        const auto scale = 8 * point_point_distance(first, second);
        if (point_point_distance(previous, next) > scale) {
            ++far;
        }
        previous = std::move(next);
    }
    return far <= (nb - 1) / 4;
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
