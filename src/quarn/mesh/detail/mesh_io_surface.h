#pragma once

#include <quarn/basic/index.h>

namespace quarn {
template <index_t dimension>
class SurfaceMesh;
template <index_t dimension>
class SurfaceMeshBuilder;
namespace detail {
class BinaryStreamReader;
class BinaryStreamWriter;

// Writes the polygons, adjacency, polygon attributes and edge list of a
// surface mesh (see mesh_io.h); an edge list a load would number
// otherwise is written renumbered, with a warning.
template <index_t dimension>
void write_surface_body(BinaryStreamWriter& writer,
                        const SurfaceMesh<dimension>& surface);

// Reads what write_surface_body writes into `surface`, whose vertices
// exist and which has no polygon, through `builder`. Throws
// OpenQuarnMeshException (kind 0) on malformed data.
template <index_t dimension>
void read_surface_body(BinaryStreamReader& reader,
                       SurfaceMesh<dimension>& surface,
                       SurfaceMeshBuilder<dimension>& builder);
} // namespace detail
} // namespace quarn
