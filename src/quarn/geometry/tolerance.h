#pragma once

#include <quarn/geometry/bounding_box.h>
#include <quarn/geometry/geometry_export.h>

namespace quarn {
// Share of a model's largest extent that its default tolerance takes.
constexpr double DEFAULT_RELATIVE_TOLERANCE = 1e-6;

// Returns the default tolerance for points spread over `box`:
// DEFAULT_RELATIVE_TOLERANCE times the box's largest side, so that a model
// and the same model scaled or moved get the same answers. It never falls
// below 1e-13 times the largest absolute coordinate, some 450 rounding
// steps, so that it stays above the spacing of doubles far from the
// origin. GLOBAL_EPSILON for an empty box or a box of one point at the
// origin.
template <index_t dimension>
QUARN_GEOMETRY_API double default_tolerance(const BoundingBox<dimension>& box);
} // namespace quarn
