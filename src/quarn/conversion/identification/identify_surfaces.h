#pragma once

#include <absl/types/span.h>

#include <quarn/basic/uuid.h>
#include <quarn/conversion/common/model_mappings.h>
#include <quarn/conversion/conversion_export.h>
#include <quarn/model/detail/model_traits.h>

namespace quarn {
namespace detail {
template <typename Model>
class CornersLinesBuilder;
} // namespace detail

namespace internal {
// Makes the surfaces of `model` agree with its lines, once corners and
// lines are identified. A polygon edge carries a line when the pair of its
// unique vertices is an edge of the wireframe of `corners_lines`, the line
// being the one declared on that edge. In order:
// 1. every surface is split into the parts its lines separate, and every
//    line along a surface becomes a boundary of it (one side) or internal
//    to it (both sides, or ending inside); the adjacency across every line
//    is unset;
// 2. surfaces on the same unique vertices and polygons are fused into one;
// 3. with `regroup_components`, polygons present in several surfaces are
//    detached from their neighbours;
// 4. surfaces meeting along border edges that carry no line are merged,
//    into the polygonal surface type when their mesh types differ;
// 5. every surface mesh is cut along its internal lines.
// A replaced surface is removed and mapped to its replacements in the
// "Surface" entry of `mappings.components`; the surface parts of
// `mappings.mesh_vertices` and `mappings.mesh_elements` keep leading from
// the initial mesh vertices and polygons (those of `initial_surfaces`, and
// those already mapped) to the current ones. Components keep the model's
// creation order; new surfaces come in the order of the steps.
//
// Throws QuarnConversionModelException of kind 0 when a surface mesh
// vertex has no unique vertex; of kind 1 when the surfaces and lines
// contradict each other: a line both along the border of a surface and
// inside it (after saving the model to "error" with the model's native
// extension in the working directory, as far as the save succeeds), a
// polygon edge of a line missing from a surface, or, without
// `regroup_components`, a border edge without line shared by more than
// two surfaces. Nothing is rolled back.
template <typename Model>
QUARN_CONVERSION_API void
identify_surfaces(const Model& model, ModelBuilder<Model>& builder,
                  const detail::CornersLinesBuilder<Model>& corners_lines,
                  typename TypedModelMappings<Model>::type& mappings,
                  absl::Span<const uuid> initial_surfaces,
                  bool regroup_components);
} // namespace internal
} // namespace quarn
