#pragma once

#include <quarn/basic/index.h>

namespace quarn {
template <index_t dimension>
class SolidMesh;
template <index_t dimension>
class SolidMeshBuilder;
namespace detail {
class BinaryStreamReader;
class BinaryStreamWriter;

// Writes the polyhedra, adjacency, polyhedron attributes and edge and
// facet lists of a solid mesh (see mesh_io.h); a list a load would number
// otherwise is written renumbered, with a warning.
void write_solid_body(BinaryStreamWriter& writer, const SolidMesh<3>& solid);

// Reads what write_solid_body writes into `solid`, whose vertices exist
// and which has no polyhedron, through `builder`. Throws
// OpenQuarnMeshException (kind 0) on malformed data.
void read_solid_body(BinaryStreamReader& reader, SolidMesh<3>& solid,
                     SolidMeshBuilder<3>& builder);
} // namespace detail
} // namespace quarn
