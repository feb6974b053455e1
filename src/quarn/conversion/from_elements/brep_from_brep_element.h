#pragma once

#include <quarn/basic/index.h>
#include <quarn/conversion/conversion_export.h>
#include <quarn/model/brep.h>

namespace quarn {
namespace detail {
// Returns the BRep of one polyhedron of `block`'s mesh: a closed surface
// with one polygon per polyhedron facet (triangulated), at the points of
// the block mesh, converted with its border curve by
// convert_meshes_into_brep (a tetrahedron gives one block bounded by one
// surface of four triangles). Throws QuarnConversionModelException (kind
// 0) when `polyhedron` is out of range, and what convert_meshes_into_brep
// throws (a degenerate polyhedron whose facets cannot be triangulated
// raises the platform's mesh exception).
QUARN_CONVERSION_API BRep build_brep_from_brep_element(const Block<3>& block,
                                                       index_t polyhedron);
} // namespace detail
} // namespace quarn
