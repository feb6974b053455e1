/*
 * Runs quarn-section: reads the OBJ file with read_obj_file, prints the input counts, converts the
 * mesh with its corner vertices and line edges into a Section, and prints its topology.
 * print_summary numbers corners and lines in iteration order through numbering, and list writes
 * each relation as those numbers. When a library exception comes from a polygon that cannot be cut
 * into triangles, conversion_failure restates it with the file's line and 1-based numbers. Read
 * failures and conversion failures exit 1, usage errors exit 2.
 */
#include "section_job.h"

#include <exception>
#include <ostream>
#include <string_view>

#include <absl/container/flat_hash_map.h>

#include <quarn/basic/openquarn_exception.h>
#include <quarn/conversion/from_elements/surface_elements_conversion.h>
#include <quarn/mesh/untriangulable_polygon.h>
#include <quarn/model/section.h>

#include "obj_reader.h"

namespace {
using quarn::index_t;

// Numbers the components of a range in range order.
template <typename Range>
absl::flat_hash_map<quarn::uuid, index_t> numbering(const Range& range) {
    absl::flat_hash_map<quarn::uuid, index_t> numbers;
    for (const auto& component : range) {
        // Each new id gets the map size before insertion: the first component gets 0, the second
        // 1, and so on.
        numbers.emplace(component.id(), static_cast<index_t>(numbers.size()));
    }
    return numbers;
}

// Writes the numbers of a range's components, such as "[0, 2]", or "[]" for an empty range. Every
// component must be present in numbers.
template <typename Range>
std::string list(const Range& range,
                 const absl::flat_hash_map<quarn::uuid, index_t>& numbers) {
    std::string text = "[";
    for (const auto& component : range) {
        // A size over 1 means a number already follows the "[", so a separator is needed.
        if (text.size() > 1) {
            text += ", ";
        }
        text += std::to_string(numbers.at(component.id()));
    }
    return text + "]";
}

void print_summary(const quarn::Section& section, std::ostream& out) {
    out << "corners:          " << section.nb_corners() << "\n"
        << "lines:            " << section.nb_lines() << "\n"
        << "surfaces:         " << section.nb_surfaces() << "\n"
        << "model boundaries: " << section.nb_model_boundaries() << "\n"
        << "unique vertices:  " << section.nb_unique_vertices() << "\n";
    // Corners and lines need lookup tables because other components name them; surfaces are only
    // ever counted in order.
    const auto corners = numbering(section.corners());
    const auto lines = numbering(section.lines());
    index_t number = 0;
    for (const auto& line : section.lines()) {
        out << "line " << number++ << ": " << line.mesh().nb_edges()
            << " edges, corners " << list(section.boundaries(line), corners)
            << "\n";
    }
    number = 0;
    for (const auto& surface : section.surfaces()) {
        out << "surface " << number++ << ": " << surface.mesh().nb_polygons()
            << " polygons, boundary lines "
            << list(section.boundaries(surface), lines) << ", internal lines "
            << list(section.internal_lines(surface), lines) << "\n";
    }
    number = 0;
    for (const auto& boundary : section.model_boundaries()) {
        out << "model boundary " << number++ << ": lines "
            << list(section.model_boundary_items(boundary), lines) << "\n";
    }
}

// Tells, with the file's numbering, why the conversion of `input` failed.
// The library numbers vertices and polygons from 0; the one failure a
// well-read file can still meet is a polygon that cannot be cut into
// triangles, which the file line locates.
std::string conversion_failure(const quarn::tools::ObjSection& input,
                               const std::string& path,
                               const quarn::OpenQuarnException& error) {
    // The start of the library message for a polygon that the edge splitting could not cut,
    // matched at position 0 below.
    constexpr std::string_view CUT_FAILURE =
        "[split_single_edge_lines] Polygon";
    const auto polygon = quarn::untriangulable_polygon(*input.mesh);
    // Both the mesh check and the message prefix must agree before the failure is restated in file
    // terms.
    if (polygon && std::string_view{error.what()}.rfind(CUT_FAILURE, 0) == 0) {
        std::string vertices;
        for (const auto vertex : input.mesh->polygon_vertices(*polygon)) {
            // Library vertex numbers are 0-based, so 1 is added to match the file.
            vertices +=
                (vertices.empty() ? "" : " ") + std::to_string(vertex + 1);
        }
        // Example: library polygon 32 is written as polygon 33, with the line taken from
        // polygon_lines[32].
        return path + ":" + std::to_string(input.polygon_lines[*polygon]) +
               ": polygon " + std::to_string(*polygon + 1) + " (vertices " +
               vertices +
               ") cannot be cut into triangles: it repeats a vertex, has no "
               "area or crosses itself, and splitting a line made of one "
               "edge needs every polygon cut";
    }
    // Any other library failure keeps its own message, with a warning that its numbers are
    // 0-based.
    return path +
           ": the conversion failed (vertices and polygons counted "
           "from 0): " +
           error.what();
}
} // namespace

namespace quarn {
namespace tools {
int run_quarn_section(const std::vector<std::string>& arguments,
                      std::ostream& out, std::ostream& err) {
    if (arguments.size() != 1) {
        err << "usage: quarn-section <mesh.obj>\n";
        return 2;
    }
    const auto& path = arguments[0];
    ObjSection input;
    try {
        input = read_obj_file(path);
    } catch (const ObjReadError& error) {
        err << "quarn-section: " << error.what() << "\n";
        return 1;
    }
    // Printed before the conversion, so out holds this line even when the conversion later fails.
    out << "input: " << input.mesh->nb_vertices() << " vertices, "
        << input.mesh->nb_polygons() << " polygons, " << input.line_edges.size()
        << " line edges, " << input.corner_vertices.size()
        << " corner vertices\n";
    try {
        const auto result = convert_surface_elements_into_section(
            *input.mesh, input.corner_vertices, input.line_edges);
        print_summary(result.model, out);
    } catch (const OpenQuarnException& error) {
        err << "quarn-section: " << conversion_failure(input, path, error)
            << "\n";
        return 1;
    } catch (const std::exception& error) {
        err << "quarn-section: " << path
            << ": the conversion failed: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
} // namespace tools
} // namespace quarn
