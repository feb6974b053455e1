#pragma once

#include <vector>

#include <absl/types/span.h>

#include <quarn/basic/index.h>
#include <quarn/geometry/geometry_export.h>
#include <quarn/geometry/point.h>

namespace quarn {
// Returns, for every point, a new index that orders the points along a
// Z-order curve (quantized in their bounding box, 48 key bits), so that
// points close in space get close indices; points with one key keep their
// relative order. Linear time (radix sort). Throws
// OpenQuarnGeometryException (kind 0) when a coordinate is NaN or
// infinite, naming the point.
template <index_t dimension>
QUARN_GEOMETRY_API std::vector<index_t>
spatial_point_order(absl::Span<const Point<dimension>> points);
} // namespace quarn
