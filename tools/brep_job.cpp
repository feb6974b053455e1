/*
 * Reads a multi-object OBJ text into separate point sets, edged curves and surface meshes,
 * converts them together into a BRep and prints a text summary of the result. ObjMeshesReader
 * reads line by line: read_statement dispatches each statement, "v" vertices pile up in one list
 * shared by every object, and elements pile up in the current object until an "o" statement or the
 * end of the stream calls flush, which builds that object's mesh. Labels numbers the model's
 * components per kind for print_summary. run_quarn_brep ties reading, conversion and printing
 * together and turns failures into exit codes.
 */
#include "brep_job.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <array>
#include <functional>
#include <ostream>
#include <sstream>

#include <absl/container/flat_hash_map.h>

#include <quarn/basic/openquarn_exception.h>
#include <quarn/conversion/from_meshes/meshes_conversion.h>
#include <quarn/mesh/edged_curve_builder.h>
#include <quarn/mesh/point_set_builder.h>
#include <quarn/mesh/surface_mesh_builder.h>

namespace quarn {
namespace tools {
namespace {
// One "o" object while it is read.
struct ObjObject {
    // Text after "o", with inner spaces kept; empty for the object before any "o".
    std::string name;
    // Line of the object's "o" statement, used in the mixed-kinds message; stays 0 for the object
    // before any "o".
    std::size_t first_line{0};
    // Each polygon and chain holds 0-based indices into the file's vertex list.
    std::vector<std::vector<index_t>> polygons;
    std::vector<std::vector<index_t>> chains;
    // Flattened over all "p" statements of the object, repeats kept.
    std::vector<index_t> points;
};

class ObjMeshesReader {
public:
    ObjMeshesReader(std::istream& stream, std::string_view name)
        : stream_(stream), name_(name) {}

    // A single pass over the stream; flush runs after the loop so that the last object, which no
    // later "o" closes, still becomes a mesh.
    ObjMeshes read() {
        std::string text;
        while (std::getline(stream_, text)) {
            ++line_;
            read_statement(text);
        }
        // getline also stops at the normal end of the stream, so only bad() separates a read
        // failure from a finished text.
        if (stream_.bad()) {
            throw ObjMeshesError(name_ + ": cannot be read");
        }
        flush();
        // Checked after the final flush, so a text with vertices only, or with empty objects only,
        // is refused.
        if (meshes_.point_sets.empty() && meshes_.curves.empty() &&
            meshes_.surfaces.empty()) {
            throw ObjMeshesError(name_ + ": no mesh (no f, l or p statement)");
        }
        return std::move(meshes_);
    }

private:
    // Uses the current line number, so it fits only problems found while that line is read.
    ObjMeshesError error(const std::string& what) const {
        return ObjMeshesError(name_ + ":" + std::to_string(line_) + ": " +
                              what);
    }

    void read_statement(const std::string& text) {
        // Everything from '#' on is dropped, so a blank or comment-only line yields no kind and is
        // skipped.
        std::istringstream fields{text.substr(0, text.find('#'))};
        std::string kind;
        if (!(fields >> kind)) {
            return;
        }
        if (kind == "v") {
            read_vertex(fields);
        } else if (kind == "o") {
            // Closes the previous object before this one starts; an object without elements builds
            // no mesh, so its name is dropped.
            flush();
            std::string rest;
            // std::ws skips the spaces after "o"; for "o my part" the name is "my part", and
            // spaces before a '#' comment stay in it.
            std::getline(fields >> std::ws, rest);
            current_.name = rest;
            current_.first_line = line_;
        } else if (kind == "f") {
            auto polygon = read_indices(fields);
            // Bounds are inclusive: 3 to 255 vertices per polygon.
            if (polygon.size() < 3 || polygon.size() > 255) {
                throw error("a polygon has 3 to 255 vertices");
            }
            current_.polygons.push_back(std::move(polygon));
        } else if (kind == "l") {
            auto chain = read_indices(fields);
            if (chain.size() < 2) {
                throw error("a chain has 2 vertices at least");
            }
            current_.chains.push_back(std::move(chain));
        } else if (kind == "p") {
            // Several "p" statements in one object add to the same point list.
            const auto points = read_indices(fields);
            if (points.empty()) {
                throw error("a point statement needs a vertex");
            }
            current_.points.insert(current_.points.end(), points.begin(),
                                   points.end());
        } else if (kind != "vt" && kind != "vn" && kind != "g" && kind != "s" &&
                   kind != "usemtl" && kind != "mtllib") {
            throw error("unknown statement '" + kind + "'");
        }
    }

    // The whole token must be consumed, so "1.5x" fails; "inf" and "nan" parse here and are
    // refused later by the finiteness check.
    static bool parse(const std::string& token, double& value) {
        const auto* end = token.data() + token.size();
        const auto result = std::from_chars(token.data(), end, value);
        return result.ec == std::errc{} && result.ptr == end;
    }

    // Exactly three coordinates are accepted; a fourth token, such as an OBJ weight, is an error.
    void read_vertex(std::istringstream& fields) {
        std::array<double, 3> coordinates{};
        for (auto& coordinate : coordinates) {
            std::string token;
            if (!(fields >> token) || !parse(token, coordinate)) {
                throw error("a vertex has three numbers");
            }
            if (!std::isfinite(coordinate)) {
                throw error("a coordinate is not finite");
            }
        }
        std::string extra;
        if (fields >> extra) {
            throw error("a vertex has three numbers");
        }
        points_.emplace_back(coordinates);
    }

    // Each index must be at least 1 and no more than the number of vertices read so far, so
    // forward references are refused; a "-1" token fails the unsigned parse.
    std::vector<index_t> read_indices(std::istringstream& fields) const {
        std::vector<index_t> indices;
        std::string token;
        while (fields >> token) {
            // "a/b/c" forms keep their vertex index a.
            const auto vertex = token.substr(0, token.find('/'));
            unsigned long long value = 0;
            const auto* end = vertex.data() + vertex.size();
            const auto result = std::from_chars(vertex.data(), end, value);
            if (result.ec != std::errc{} || result.ptr != end || value == 0 ||
                value > points_.size()) {
                throw error("index '" + token + "' is not a vertex read " +
                            "so far (they count from 1)");
            }
            // The value is at most points_.size() here, so converting from 1-based to 0-based
            // cannot go below 0.
            indices.push_back(static_cast<index_t>(value - 1));
        }
        return indices;
    }

    // Builds the current object's mesh, if it has elements.
    void flush() {
        // The explicit reset guarantees that the next object starts empty, since a moved-from
        // object's contents are unspecified.
        auto object = std::move(current_);
        current_ = {};
        // Each non-empty element list counts 1, so an object with polygons and points gives 2 and
        // is refused.
        const int kinds = !object.polygons.empty() + !object.chains.empty() +
                          !object.points.empty();
        if (kinds == 0) {
            return;
        }
        if (kinds > 1) {
            // The object's first line is used instead of line_, because flush runs only at the
            // next "o" or at the end of the stream.
            throw ObjMeshesError(
                name_ + ":" + std::to_string(object.first_line) + ": object '" +
                object.name + "' mixes polygons, chains and points");
        }
        if (!object.polygons.empty()) {
            meshes_.surfaces.push_back(surface(object));
        } else if (!object.chains.empty()) {
            meshes_.curves.push_back(curve(object));
        } else {
            meshes_.point_sets.push_back(point_set(object));
        }
    }

    // Creates, in `builder`'s mesh, the vertex of each file vertex on
    // first use; returns the mesh vertex of file vertex `vertex`.
    template <typename Builder>
    struct LocalVertices {
        Builder& builder;
        const std::vector<Point<3>>& points;
        // Maps a 0-based file vertex to the vertex created for it in this mesh, so each mesh gets
        // its own vertices in order of first use.
        absl::flat_hash_map<index_t, index_t> local;

        index_t operator()(index_t vertex) {
            // The placeholder 0 is overwritten only on first insertion; if file vertex 7 is used
            // twice, the first use creates the point and the second returns that same vertex.
            const auto [it, inserted] = local.try_emplace(vertex, 0);
            if (inserted) {
                it->second = builder.create_point(points[vertex]);
            }
            return it->second;
        }
    };

    std::unique_ptr<SurfaceMesh<3>> surface(const ObjObject& object) const {
        // True only if every polygon has exactly 3 vertices; one quad makes the whole object use
        // the general surface.
        bool triangles = true;
        for (const auto& polygon : object.polygons) {
            triangles = triangles && polygon.size() == 3;
        }
        // The implementation key selects a triangulated surface; otherwise the default
        // implementation of create is used.
        auto mesh = triangles ? SurfaceMesh<3>::create(
                                    MeshImpl{"OpenQuarnTriangulatedSurface3D"})
                              : SurfaceMesh<3>::create();
        auto builder = SurfaceMeshBuilder<3>::create(*mesh);
        if (!object.name.empty()) {
            builder->set_name(object.name);
        }
        LocalVertices<SurfaceMeshBuilder<3>> local{*builder, points_, {}};
        for (const auto& polygon : object.polygons) {
            std::vector<index_t> vertices;
            for (const auto vertex : polygon) {
                vertices.push_back(local(vertex));
            }
            builder->create_polygon(vertices);
        }
        // Computed once, after all polygons exist, so neighbours created later are linked as well.
        builder->compute_polygon_adjacencies();
        return mesh;
    }

    std::unique_ptr<EdgedCurve<3>> curve(const ObjObject& object) const {
        auto mesh = EdgedCurve<3>::create();
        auto builder = EdgedCurveBuilder<3>::create(*mesh);
        if (!object.name.empty()) {
            builder->set_name(object.name);
        }
        LocalVertices<EdgedCurveBuilder<3>> local{*builder, points_, {}};
        for (const auto& chain : object.chains) {
            // A chain of n vertices gives n - 1 edges: "l 1 2 3" gives edges 1-2 and 2-3 in file
            // numbering.
            for (std::size_t k = 1; k < chain.size(); ++k) {
                // Taken before the call because argument evaluation order is unspecified, so the
                // earlier chain vertex is always created first.
                const auto from = local(chain[k - 1]);
                builder->create_edge(from, local(chain[k]));
            }
        }
        return mesh;
    }

    std::unique_ptr<PointSet<3>> point_set(const ObjObject& object) const {
        auto mesh = PointSet<3>::create();
        auto builder = PointSetBuilder<3>::create(*mesh);
        if (!object.name.empty()) {
            builder->set_name(object.name);
        }
        // Unlike surfaces and curves, repeated vertices are not merged: each listed entry creates
        // its own point.
        for (const auto vertex : object.points) {
            builder->create_point(points_[vertex]);
        }
        return mesh;
    }

    // Held by reference, so the stream must outlive the reader.
    std::istream& stream_;
    std::string name_;
    std::size_t line_{0};
    // Shared by every object of the file, in file order; objects copy from it.
    std::vector<Point<3>> points_;
    ObjObject current_;
    ObjMeshes meshes_;
};

// Stable labels of the model's components for the summary.
class Labels {
public:
    // Numbers each kind from 1, in the order the BRep ranges yield their components.
    explicit Labels(const BRep& brep) {
        number(brep.corners(), corners_);
        number(brep.lines(), lines_);
        number(brep.surfaces(), surfaces_);
        number(brep.blocks(), blocks_);
    }

    std::string corner(const Corner<3>& corner) const {
        // A corner is labelled with the coordinates of the first point of its mesh.
        return label("corner", corner, corners_) + " (" +
               corner.mesh().point(0).string() + ")";
    }
    std::string line(const Line<3>& line) const {
        return label("line", line, lines_);
    }
    std::string surface(const Surface<3>& surface) const {
        return label("surface", surface, surfaces_);
    }
    std::string block(const Block<3>& block) const {
        return label("block", block, blocks_);
    }

private:
    template <typename Range>
    static void number(const Range& range,
                       absl::flat_hash_map<uuid, std::size_t>& numbers) {
        for (const auto& component : range) {
            // The argument is evaluated before insertion, so the first component gets 1 and the
            // second gets 2; a repeated id keeps its first number.
            numbers.emplace(component.id(), numbers.size() + 1);
        }
    }

    template <typename Component>
    static std::string
    label(const char* kind, const Component& component,
          const absl::flat_hash_map<uuid, std::size_t>& numbers) {
        auto text = std::string{kind} + " " +
                    std::to_string(numbers.at(component.id()));
        if (const auto name = component.name()) {
            text += " '" + std::string{*name} + "'";
        }
        return text;
    }

    absl::flat_hash_map<uuid, std::size_t> corners_;
    absl::flat_hash_map<uuid, std::size_t> lines_;
    absl::flat_hash_map<uuid, std::size_t> surfaces_;
    absl::flat_hash_map<uuid, std::size_t> blocks_;
};

// Returns 0 for a type with no entry in the map.
std::size_t count(const ComponentsPerType& lists, const char* type) {
    const auto it = lists.find(ComponentType{type});
    return it == lists.end() ? 0 : it->second.size();
}

void print_summary(const MeshesConversion<BRep>& result,
                   const ObjMeshes& meshes, std::ostream& out) {
    const auto& brep = result.model;
    const Labels labels{brep};
    out << "input: " << meshes.point_sets.size() << " point sets, "
        << meshes.curves.size() << " curves, " << meshes.surfaces.size()
        << " surfaces\n";
    out << "BRep: " << brep.nb_corners() << " corners, " << brep.nb_lines()
        << " lines, " << brep.nb_surfaces() << " surfaces, " << brep.nb_blocks()
        << " blocks, " << brep.nb_model_boundaries() << " model boundaries\n";
    for (const auto& block : brep.blocks()) {
        out << labels.block(block) << ": bounded by";
        for (const auto& surface : brep.boundaries(block)) {
            out << " [" << labels.surface(surface) << "]";
        }
        out << "\n";
        for (const auto& surface : brep.internal_surfaces(block)) {
            out << "  inside: " << labels.surface(surface) << "\n";
        }
        for (const auto& line : brep.internal_lines(block)) {
            out << "  inside: " << labels.line(line) << "\n";
        }
    }
    for (const auto& boundary : brep.model_boundaries()) {
        // An unnamed boundary is printed with empty quotes.
        out << "model boundary '" << boundary.name().value_or("") << "':";
        for (const auto& surface : brep.model_boundary_items(boundary)) {
            out << " [" << labels.surface(surface) << "]";
        }
        out << "\n";
    }
    for (const auto& surface : brep.surfaces()) {
        out << labels.surface(surface) << ": " << surface.mesh().nb_polygons()
            << " polygons, bounded by";
        for (const auto& line : brep.boundaries(surface)) {
            out << " [" << labels.line(line) << "]";
        }
        out << "\n";
    }
    for (const auto& line : brep.lines()) {
        out << labels.line(line) << ": " << line.mesh().nb_edges()
            << " edges, corners";
        for (const auto& corner : brep.boundaries(line)) {
            out << " [" << labels.corner(corner) << "]";
        }
        out << "\n";
    }
    const auto& mappings = result.mappings;
    out << "mappings (added / unchanged / removed):";
    // Blocks are not listed among these counts.
    for (const auto* type : {"Corner", "Line", "Surface", "ModelBoundary"}) {
        out << " " << type << " " << count(mappings.added_components, type)
            << "/" << count(mappings.unchanged_components, type) << "/"
            << count(mappings.removed_components, type) << ";";
    }
    out << "\n";
}

} // namespace

ObjMeshes read_obj_meshes(std::istream& stream, std::string_view name) {
    return ObjMeshesReader{stream, name}.read();
}

int run_quarn_brep(const std::vector<std::string>& arguments, std::ostream& out,
                   std::ostream& err) {
    // Anything other than exactly one argument is a usage error and returns 2.
    if (arguments.size() != 1) {
        err << "usage: quarn-brep <meshes.obj>\n";
        return 2;
    }
    const auto& path = arguments.front();
    try {
        std::ifstream file{path};
        if (!file) {
            throw ObjMeshesError(path + ": cannot be opened");
        }
        const auto meshes = read_obj_meshes(file, path);
        // Non-owning views of the meshes, which stay owned by `meshes` until the conversion and
        // the summary are finished.
        std::vector<std::reference_wrapper<const PointSet<3>>> point_sets;
        for (const auto& mesh : meshes.point_sets) {
            point_sets.emplace_back(*mesh);
        }
        std::vector<std::reference_wrapper<const EdgedCurve<3>>> curves;
        for (const auto& mesh : meshes.curves) {
            curves.emplace_back(*mesh);
        }
        std::vector<std::reference_wrapper<const SurfaceMesh<3>>> surfaces;
        for (const auto& mesh : meshes.surfaces) {
            surfaces.emplace_back(*mesh);
        }
        const auto result =
            convert_meshes_into_brep(point_sets, curves, surfaces);
        print_summary(result, meshes, out);
        return 0;
    } catch (const ObjMeshesError& problem) {
        err << "quarn-brep: " << problem.what() << "\n";
    } catch (const OpenQuarnException& problem) {
        err << "quarn-brep: " << path << ": " << problem.what() << "\n";
    }
    // Reached only after one of the two handlers has reported the problem.
    return 1;
}
} // namespace tools
} // namespace quarn
