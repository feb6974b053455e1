#pragma once

#include <vector>

#include <quarn/conversion/blocks/block_relationships.h>
#include <quarn/conversion/conversion_export.h>

namespace quarn {
class BRep;

// Returns the blocks that the surfaces of `brep` close, found by walking
// around every line from one sided surface to the next that faces the
// same volume; the model is not changed.
//
// Blocks come in the order of discovery: by the first sided surface of
// the model's surface order (side false, then true) that faces them.
// Boundary and internal surfaces are listed in model surface order, then
// the enclosed shells and floating sheets placed by inside tests; lines and
// corners in model order. Volumes whose signed volume is not positive (the
// outsides of closed shells) are not blocks. A closed shell touching
// nothing bounds, as an inner shell, the smallest block around it; an open
// sheet touching nothing is internal to the first block around it; free
// lines and corners are internal to the first block holding them. Surfaces
// without polygons face no block.
//
// Throws QuarnConversionModelException (kind 1)
// "[BRepBlocksBuilder::remove_inverted_blocks] No inverted Block found"
// when no volume is found at all (no surface with a polygon), kind 1 when
// no polygon of a floating surface ("[surface_has_point_in_block]") or no
// edge of a free line ("[line_has_point_in_block]") can be located, with
// the point of its vertex 0, and kind 0 for a free corner without vertex.
// Platform exceptions of the radial sorts pass through: a line bounding
// or embedded in a surface needs an edge of non-zero length.
//
// Cost: linear in the surface polygons plus the work of inside tests,
// which only run for components no volume reaches, against the blocks
// whose box holds them.
QUARN_CONVERSION_API std::vector<BlockRelationships>
determine_blocks(const BRep& brep);
} // namespace quarn
