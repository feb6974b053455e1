#pragma once

#include <quarn/conversion/common/model_mappings.h>
#include <quarn/conversion/conversion_export.h>
#include <quarn/model/detail/model_traits.h>

namespace quarn {
namespace internal {
template <typename Model>
class CornersLinesIdentifier;
class InitialComponents;

// Corrects corners and lines once the surfaces are identified:
// - with `regroup_components`, rebuilds the identifier's inventory,
//   removes the corners made during the reconstruction that the wireframe
//   no longer requires (their mesh mapping entries are erased) and glues
//   the lines they separated;
// - creates a corner on every unique vertex where surfaces meet without
//   corner nor line, or where a line crosses a surface it is not related
//   to (the line is then cut at the new corner), internal to those
//   surfaces;
// - makes internal to each surface the corners inside its mesh (not on
//   its border) that lie on no line related to it.
// Throws QuarnConversionModelException (kind 1) when lines meet on a
// unique vertex without corner. Instantiated for Section and BRep.
template <typename Model>
QUARN_CONVERSION_API void correct_corners_and_lines_after_surfaces(
    const Model& model, CornersLinesIdentifier<Model>& identifier,
    typename TypedModelMappings<Model>::type& mappings,
    const InitialComponents& initial, bool regroup_components);
} // namespace internal
} // namespace quarn
