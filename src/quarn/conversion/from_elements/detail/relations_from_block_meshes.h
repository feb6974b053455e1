#pragma once

#include <quarn/conversion/conversion_export.h>

namespace quarn {
class BRep;
class BRepBuilder;

namespace detail {
// Relates the blocks of `brep`, whose meshes are registered on the unique
// vertices, to the other components, through the block mesh elements
// lying on their unique vertices:
// - a surface is a boundary of the blocks around its polygon 0 when there
//   are two of them, or one with a single polyhedron there; internal to
//   the block with polyhedra on both sides of it;
// - a line that bounds nothing and lies in no surface is internal to the
//   one block around its edge 0; such a corner to the one block on its
//   unique vertex;
// - a surface vertex off the surface border whose unique vertex has no
//   corner but is shared with another surface or a line gets a new
//   corner, unless every surface there is bounded by or holds a line
//   through it; the corner is internal to the surfaces no such line ties
//   and to every line through it.
// Throws QuarnConversionModelException (kind 1) when a component does not
// have the number of blocks around it described above.
QUARN_CONVERSION_API void
create_relations_from_block_meshes(BRep& brep, BRepBuilder& builder);
} // namespace detail
} // namespace quarn
