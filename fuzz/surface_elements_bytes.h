#pragma once

// The input of convert_surface_elements_into_section as fuzzer bytes: a
// small 2D surface mesh on a 16 x 16 grid of points (coincident and
// collinear points, repeated vertices and crossing polygons come often)
// and lists of corner vertices and line edges that may be out of range.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <quarn/basic/index.h>
#include <quarn/mesh/surface_mesh.h>

namespace quarn {
namespace fuzz {
struct SurfaceElements {
    std::unique_ptr<SurfaceMesh<2>> mesh;
    std::vector<index_t> corners;
    std::vector<index_t> lines;
};

// Decodes, reading 0 past the end:
//   u8 flags: bit 0 a TriangulatedSurface when every polygon is a
//     triangle, bit 1 no adjacency computed
//   u8 vertex count (mod 64), one u8 per vertex: x = low 4 bits, y = high
//     4 bits (meshes hold finite points only)
//   u8 polygon count (mod 64), per polygon u8 size (3 + value mod 4)
//     and one u8 per vertex (mod the vertex count); none without vertices
//   u8 corner count (mod 16), one u8 per corner vertex, as is
//   u8 line count (mod 32), one u8 per edge of the edge list, as is
SurfaceElements decode_surface_elements(const std::uint8_t* data,
                                        std::size_t size);

// Encodes what decode_surface_elements reads back; `line_pairs` name line
// edges by their vertices and must be polygon edges.
std::string
encode_surface_elements(std::uint8_t flags,
                        const std::vector<std::uint8_t>& points,
                        const std::vector<std::vector<std::uint8_t>>& polygons,
                        const std::vector<std::uint8_t>& corners,
                        const std::vector<std::array<index_t, 2>>& line_pairs);
} // namespace fuzz
} // namespace quarn
