/*
 * Derives a default tolerance from a bounding box: the larger of a share of its largest side and a
 * margin over the rounding of its largest absolute coordinate, falling back to GLOBAL_EPSILON.
 */
#include <quarn/geometry/tolerance.h>

#include <algorithm>
#include <cmath>

#include <quarn/geometry/epsilon.h>

namespace quarn {
namespace {
// Rounding steps of a double near x are about 2.2e-16 |x|: some 450 of
// them.
constexpr double ROUNDING_MARGIN = 1e-13;
} // namespace

template <index_t dimension>
double default_tolerance(const BoundingBox<dimension>& box) {
    if (box.empty()) {
        return GLOBAL_EPSILON;
    }
    double extent = 0.;
    double magnitude = 0.;
    for (index_t axis = 0; axis < dimension; ++axis) {
        extent =
            std::max(extent, box.max().value(axis) - box.min().value(axis));
        magnitude = std::max({magnitude, std::abs(box.min().value(axis)),
                              std::abs(box.max().value(axis))});
    }
    const auto tolerance = std::max(DEFAULT_RELATIVE_TOLERANCE * extent,
                                    ROUNDING_MARGIN * magnitude);
    // Both terms are zero for a single point at the origin. Example: a side of 1e-3 at x = 5e6
    // gives 1e-9 from the extent but about 5e-7 from the margin, and the margin wins.
    return tolerance > 0. ? tolerance : GLOBAL_EPSILON;
}

template QUARN_GEOMETRY_API double default_tolerance(const BoundingBox<2>&);
template QUARN_GEOMETRY_API double default_tolerance(const BoundingBox<3>&);
} // namespace quarn
