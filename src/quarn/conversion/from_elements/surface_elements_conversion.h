#pragma once

#include <absl/types/span.h>

#include <quarn/conversion/common/elements_conversion.h>
#include <quarn/conversion/conversion_export.h>
#include <quarn/model/section.h>

namespace quarn {
template <index_t dimension>
class SurfaceMesh;

// Converts a surface mesh into a Section: the listed vertices become
// corners, the listed edges (indices into the mesh's edge list, see
// SurfaceEdges for their numbering) become line edges, and the mesh border
// always becomes lines. The mesh is changed: its edge list is enabled and
// its adjacency across listed line edges is cut. Throws
// QuarnConversionModelException (kind 0) when a listed index is out of
// range, and when a line made of one edge
// inside a surface has to be split while a polygon cannot be cut into
// triangles (it repeats a vertex, has no area or crosses itself): the
// message names the first such polygon and its vertices.
//
// Cost: linear, about 1.0 µs and 230 bytes of peak heap per triangle for
// 1 M triangles cut by 216 lines into 100 surfaces
// (bench/surface_elements_bench.cpp, Release build, one core of a 2-core
// AMD EPYC server).
QUARN_CONVERSION_API ElementsConversion<Section>
convert_surface_elements_into_section(SurfaceMesh<2>& surface,
                                      absl::Span<const index_t> corner_vertices,
                                      absl::Span<const index_t> line_edges);
} // namespace quarn
