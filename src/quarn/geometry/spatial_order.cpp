/*
 * Numbers points along a Z-order curve. Each coordinate is quantized to a cell of the points'
 * bounding box, the cell numbers of all axes are interleaved bit by bit into one key of at most 48
 * bits, and a stable radix sort of (key, index) pairs gives each point its position. The box must
 * be complete before any key is built, so a first pass checks every coordinate and grows the box,
 * and a second pass builds the keys. The result maps each old index to its new position.
 */
#include <quarn/geometry/spatial_order.h>

#include <cmath>
#include <cstdint>
#include <utility>

#include <quarn/basic/concat.h>
#include <quarn/geometry/bounding_box.h>
#include <quarn/basic/openquarn_exception.h>

namespace quarn {
namespace {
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
        // Bits above the 21st are dropped first, so three interleaved axes fit in 63 bits; the
        // keys built below use only 16 bits per axis.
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
// There are 4096 buckets per pass, and 48 key bits make four passes. That is an even count, so
// after the last swap `keys` holds the sorted pairs.
constexpr unsigned DIGIT_BITS = 12;

// Sorts the (key, point) pairs by key, keeping the order of equal keys:
// least significant digit first radix sort, linear where a comparison
// sort of a million pairs is the slowest part of the ordering.
void radix_sort(std::vector<std::pair<std::uint64_t, index_t>>& keys) {
    constexpr std::size_t nb_buckets = std::size_t{1} << DIGIT_BITS;
    std::vector<std::pair<std::uint64_t, index_t>> sorted(keys.size());
    // The extra slot lets each count land one bucket ahead, so the prefix sum below turns the
    // counts into each bucket's first output position.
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
            // Entries go to their bucket in input order, so equal digits keep the order of the
            // previous pass; that makes the whole sort stable.
            sorted[offsets[digit(entry.first)]++] = entry;
        }
        keys.swap(sorted);
    }
}
} // namespace

template <index_t dimension>
std::vector<index_t>
spatial_point_order(absl::Span<const Point<dimension>> points) {
    constexpr unsigned bits = KEY_BITS / dimension;
    // This is the largest cell number: 2^16 - 1 in 3D and 2^24 - 1 in 2D. A point on the box's max
    // side gets exactly this value, so it never spills into another axis's bits.
    constexpr auto cells = static_cast<double>((std::uint64_t{1} << bits) - 1);
    const auto nb = static_cast<index_t>(points.size());
    BoundingBox<dimension> box;
    for (index_t point = 0; point < nb; ++point) {
        for (index_t axis = 0; axis < dimension; ++axis) {
            if (!std::isfinite(points[point].value(axis))) {
                // The check comes before add_point, so the box only ever grows from finite points.
                throw OpenQuarnGeometryException(
                    {}, ExceptionKind::INVALID_INPUT,
                    concat("[spatial_point_order] Point ", point,
                           " has a coordinate that is NaN or infinite"));
            }
        }
        box.add_point(points[point]);
    }
    std::vector<std::pair<std::uint64_t, index_t>> keys(nb);
    for (index_t point = 0; point < nb; ++point) {
        std::uint64_t key = 0;
        for (index_t axis = 0; axis < dimension; ++axis) {
            const auto low = box.min().value(axis);
            const auto extent = box.max().value(axis) - low;
            const auto cell =
                extent > 0 ? std::floor((points[point].value(axis) - low) /
                                        extent * cells)
                           : 0.;
            // Axis k takes the bit positions equal to k modulo dimension. For the 2D square
            // corners, (0,0) gets key 0, (1,0) sets only even bits, (0,1) only odd bits, and (1,1)
            // both, giving the order (0,0), (1,0), (0,1), (1,1).
            key |= spread_bits<dimension>(static_cast<std::uint64_t>(cell))
                   << axis;
        }
        keys[point] = {key, point};
    }
    radix_sort(keys);
    std::vector<index_t> old2new(nb);
    for (index_t position = 0; position < nb; ++position) {
        // keys[position].second is the old index, so this inverts the sorted order. Of two equal
        // points, the one given first gets the smaller position.
        old2new[keys[position].second] = position;
    }
    return old2new;
}

template QUARN_GEOMETRY_API std::vector<index_t>
    spatial_point_order(absl::Span<const Point<2>>);
template QUARN_GEOMETRY_API std::vector<index_t>
    spatial_point_order(absl::Span<const Point<3>>);
} // namespace quarn
