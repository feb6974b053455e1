#pragma once

#include <absl/types/span.h>

#include <quarn/conversion/common/elements_conversion.h>
#include <quarn/conversion/conversion_export.h>
#include <quarn/model/brep.h>

namespace quarn {
template <index_t dimension>
class SolidMesh;

// Converts a solid mesh into a BRep with block meshes: the listed vertices
// become corners, the listed edges (indices into the solid's edge list)
// line edges, the listed facets (indices into its facet list) and the
// facets on its border surface polygons; each part of the solid that the
// surfaces enclose becomes a block whose mesh copies its polyhedra (see
// detail::BRepFromSolidElementsBuilder). The result maps every input
// vertex, listed edge, surface facet and polyhedron. The solid is changed:
// its edge and facet lists are enabled, and a solid other than a
// tetrahedral one has its adjacency cut across the surface facets. Throws
// QuarnConversionModelException (kind 0) on an empty solid, a solid
// without adjacency, or a listed index out of range, before any cut.
//
// Cost: about 1.9 µs and 490 bytes of peak heap per tetrahedron for 1 M
// tetrahedra in 100 blocks (2.8 µs and 770 bytes at 100 k), the block
// meshes built on all hardware threads (bench/solid_elements_bench.cpp,
// Release build, 2-core AMD EPYC server).
QUARN_CONVERSION_API ElementsConversion<BRep>
convert_solid_elements_into_brep(SolidMesh<3>& solid,
                                 absl::Span<const index_t> corner_vertices,
                                 absl::Span<const index_t> line_edges,
                                 absl::Span<const index_t> surface_facets);
} // namespace quarn
