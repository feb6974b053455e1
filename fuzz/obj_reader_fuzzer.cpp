// Fuzz target: the OBJ reader of quarn-section. A text is read or refused
// with ObjReadError; what is read must be usable: every listed corner and
// line edge exists in the mesh, and every polygon has its file line.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include <quarn/mesh/surface_edges.h>

#include "fuzz_checks.h"
#include "obj_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
    quarn::fuzz::set_up();
    std::istringstream text{
        std::string(reinterpret_cast<const char*>(data), size)};
    quarn::tools::ObjSection input;
    try {
        input = quarn::tools::read_obj(text, "fuzz.obj");
    } catch (const quarn::tools::ObjReadError&) {
        return 0;
    }
    const auto& mesh = *input.mesh;
    for (const auto corner : input.corner_vertices) {
        if (corner >= mesh.nb_vertices()) {
            quarn::fuzz::finding("a corner vertex out of range was read");
        }
    }
    for (const auto edge : input.line_edges) {
        if (edge >= mesh.edges().nb_edges()) {
            quarn::fuzz::finding("a line edge out of range was read");
        }
    }
    if (input.polygon_lines.size() != mesh.nb_polygons() ||
        mesh.nb_polygons() == 0) {
        quarn::fuzz::finding("polygons and their lines disagree");
    }
    return 0;
}
