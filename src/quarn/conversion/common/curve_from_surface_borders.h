#pragma once

#include <memory>

#include <quarn/basic/index.h>
#include <quarn/conversion/conversion_export.h>

namespace quarn {
template <index_t dimension>
class EdgedCurve;
template <index_t dimension>
class SurfaceMesh;

// Returns a new edged curve (default implementation) of the border of
// `surface`: one edge per polygon edge without adjacent polygon, in
// polygon then local edge order, running like the polygon edge. Its
// vertices are the surface vertices that some border edge uses, at the
// same points and in the same relative order. A surface without border
// gives an empty curve.
template <index_t dimension>
QUARN_CONVERSION_API std::unique_ptr<EdgedCurve<dimension>>
curve_from_surface_borders(const SurfaceMesh<dimension>& surface);
} // namespace quarn
