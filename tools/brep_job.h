#pragma once

#include <iosfwd>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <quarn/mesh/edged_curve.h>
#include <quarn/mesh/point_set.h>
#include <quarn/mesh/surface_mesh.h>

namespace quarn {
namespace tools {
// Separate 3D meshes read from one multi-object OBJ text: each "o name"
// statement starts a mesh named `name` (statements before the first "o"
// form an unnamed mesh). A mesh with "f" statements is a surface mesh
// (triangulated when every polygon is a triangle), one with "l" chains
// only an edged curve, one with "p" statements only a point set; a mesh
// may not mix those kinds. "v x y z" vertices are shared by the whole
// file and indices count from 1 over all of them, as in OBJ; each mesh
// gets its own copy of the vertices it uses, in order of first use.
struct ObjMeshes {
    std::vector<std::unique_ptr<PointSet<3>>> point_sets;
    std::vector<std::unique_ptr<EdgedCurve<3>>> curves;
    std::vector<std::unique_ptr<SurfaceMesh<3>>> surfaces;
};

// What read_obj_meshes throws: "<name>:<line>: <problem>" or "<name>:
// <problem>".
class ObjMeshesError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads the meshes of `stream`, named `name` in messages. A number with
// trailing characters, a non-finite coordinate, an index of 0 or beyond
// the vertices read so far, a polygon of fewer than 3 or more than 255
// vertices, a chain of one vertex, a mesh mixing kinds, an unknown
// statement and a text without any mesh throw ObjMeshesError. "vt",
// "vn", "g", "s", "usemtl" and "mtllib" are ignored.
ObjMeshes read_obj_meshes(std::istream& stream, std::string_view name);

// Runs quarn-brep: reads the file named by the only argument, converts
// its meshes into a BRep and prints a summary to `out`: the counts, each
// block with its boundary surfaces, each surface with its boundary lines,
// each line with its corners, and the added, unchanged and removed
// components of the mappings. Problems go to `err`. Returns the exit
// status: 0 on success, 1 on a bad input or conversion failure, 2 on a
// usage error.
int run_quarn_brep(const std::vector<std::string>& arguments, std::ostream& out,
                   std::ostream& err);
} // namespace tools
} // namespace quarn
