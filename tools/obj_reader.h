#pragma once

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <quarn/basic/index.h>
#include <quarn/mesh/surface_mesh.h>

namespace quarn {
namespace tools {
// The subset of Wavefront OBJ the tools read, one statement a line:
// "v x y [z]" a vertex (z ignored), "f a b c ..." a polygon of 3 to 255
// vertices, "l a b ..." a chain of edges that must become line edges
// (2 vertices at least, each pair joined by a polygon edge), "p a ..."
// vertices that must become corners. Indices count from 1; "a/b/c",
// "a/b" and "a//c" keep their vertex index a. '#' starts a comment. The
// statements "vt", "vn", "vp", "o", "g", "s", "usemtl" and "mtllib" are
// ignored, any other one is refused.
struct ObjSection {
    // The polygons with their adjacency computed and the edge list on.
    std::unique_ptr<SurfaceMesh<2>> mesh;
    // The vertices of "p" statements, 0-based, in file order.
    std::vector<index_t> corner_vertices;
    // The edge-list indices of the pairs of "l" statements, in file order.
    std::vector<index_t> line_edges;
    // The file line of each polygon.
    std::vector<std::size_t> polygon_lines;
};

// What the reader throws: "<name>:<line>: <problem>", or "<name>:
// <problem>" for the file as a whole. Indices in messages are written as
// the file writes them, from 1.
class ObjReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads the OBJ text of `stream`, named `name` in messages. Every token
// is parsed whole: a number with trailing characters, an index of 0 or
// beyond the vertex count, a non-finite coordinate, a polygon of fewer
// than 3 or more than 255 vertices, a line of one vertex, a pair of line
// vertices no polygon edge joins, an unknown statement and a text without
// any polygon all throw ObjReadError. Nothing is built before every index
// was checked.
ObjSection read_obj(std::istream& stream, std::string_view name);

// Reads the OBJ file `path` as read_obj does; throws ObjReadError when it
// is missing, a directory or cannot be read.
ObjSection read_obj_file(const std::string& path);
} // namespace tools
} // namespace quarn
