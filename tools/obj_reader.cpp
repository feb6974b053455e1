/*
 * Reads a Wavefront OBJ subset into a 2D surface mesh. The Parser is fed one line at a time by
 * read_obj; it only records vertices, polygons, "l" chains and "p" corners with their file lines,
 * checking each token as it comes. build runs once at the end: it checks every index against the
 * final vertex count, then creates the mesh, its polygon adjacencies and edge list, and maps
 * chains to edge indices and corners to 0-based vertices. Every problem throws ObjReadError,
 * prefixed with the name and, where known, the line.
 */
#include "obj_reader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <istream>
#include <system_error>

#include <quarn/basic/concat.h>

#include <quarn/mesh/surface_edges.h>
#include <quarn/mesh/surface_mesh_builder.h>

namespace {
using quarn::index_t;
using quarn::tools::ObjReadError;

// The largest number of vertices an "f" statement may list; it is also written in the error
// message.
constexpr std::size_t MAX_POLYGON_SIZE = 255;
// Statements skipped whole: their arguments are never looked at.
constexpr std::array<std::string_view, 8> IGNORED_STATEMENTS{
    "vt", "vn", "vp", "o", "g", "s", "usemtl", "mtllib"};

// An index as written, 1-based, and the line it is on.
struct WrittenIndex {
    // Kept in 64 bits as written, so an index past the vertex count is reported with its own value
    // in build instead of being narrowed first.
    std::uint64_t value;
    std::size_t line;
};

// One "f", "l" or "p" statement: its indices in written order and the line they came from.
struct Element {
    std::vector<WrittenIndex> vertices;
    std::size_t line;
};

// Splits `text` at blanks, dropping what follows a '#'.
std::vector<std::string_view> tokens(std::string_view text) {
    // The comment is cut before splitting, and find returning npos keeps the whole text. Example:
    // "v 0 1 # upper left" gives "v", "0", "1".
    text = text.substr(0, text.find('#'));
    std::vector<std::string_view> result;
    std::size_t start = 0;
    while (true) {
        start = text.find_first_not_of(" \t\r\f\v", start);
        if (start == std::string_view::npos) {
            return result;
        }
        // When no blank follows, end is npos and substr takes the rest of the text; the check
        // after the push then ends the loop.
        const auto end = text.find_first_of(" \t\r\f\v", start);
        result.push_back(text.substr(start, end - start));
        if (end == std::string_view::npos) {
            return result;
        }
        start = end;
    }
}

// An empty text counts as all digits, so callers test emptiness themselves.
bool all_digits(std::string_view text) {
    return text.find_first_not_of("0123456789") == std::string_view::npos;
}

class Parser {
public:
    explicit Parser(std::string_view name) : name_(name) {}

    // The counter advances for blank and comment lines too, so messages carry the file's own line
    // numbers.
    void parse_line(std::string_view text) {
        ++line_;
        const auto fields = tokens(text);
        if (fields.empty()) {
            return;
        }
        const auto kind = fields[0];
        const auto arguments =
            std::vector<std::string_view>(fields.begin() + 1, fields.end());
        if (kind == "v") {
            read_vertex(arguments);
        } else if (kind == "f") {
            read_polygon(arguments);
        } else if (kind == "l") {
            read_line(arguments);
        } else if (kind == "p") {
            // The element is pushed before the emptiness check; the throw aborts the whole parse,
            // so the empty entry is never used.
            corners_.push_back({read_indices(arguments), line_});
            if (corners_.back().vertices.empty()) {
                fail("a \"p\" statement needs at least one vertex");
            }
        } else if (std::find(IGNORED_STATEMENTS.begin(),
                             IGNORED_STATEMENTS.end(),
                             kind) == IGNORED_STATEMENTS.end()) {
            fail(quarn::concat("unknown statement \"", kind, "\""));
        }
    }

    // At least one "f" statement is required. Every index must be at most the final vertex count
    // before anything is created.
    quarn::tools::ObjSection build() const {
        if (polygons_.empty()) {
            throw ObjReadError(quarn::concat(
                name_, ": no polygon: the file holds no \"f\" statement"));
        }
        // The first missing vertex in file order is reported.
        const WrittenIndex* missing = nullptr;
        for (const auto* elements : {&polygons_, &lines_, &corners_}) {
            for (const auto& element : *elements) {
                for (const auto& index : element.vertices) {
                    if (index.value > points_.size() &&
                        (missing == nullptr || index.line < missing->line)) {
                        missing = &index;
                    }
                }
            }
        }
        if (missing != nullptr) {
            fail_at(missing->line,
                    quarn::concat("vertex ", missing->value,
                                  " does not exist: the file has ",
                                  points_.size(), " vertices"));
        }
        // From here every value lies in 1..points_.size(), and read_vertex keeps that count below
        // NO_ID, so value - 1 fits in index_t.
        quarn::tools::ObjSection section;
        section.mesh = quarn::SurfaceMesh<2>::create();
        auto builder = quarn::SurfaceMeshBuilder<2>::create(*section.mesh);
        for (const auto& point : points_) {
            builder->create_point(point);
        }
        std::vector<index_t> vertices;
        for (const auto& polygon : polygons_) {
            vertices.clear();
            for (const auto& index : polygon.vertices) {
                vertices.push_back(static_cast<index_t>(index.value - 1));
            }
            builder->create_polygon(vertices);
            // Kept parallel to the polygon order, so polygon k's file line is polygon_lines[k];
            // section_job uses this to locate a polygon that cannot be cut.
            section.polygon_lines.push_back(polygon.line);
        }
        // Adjacencies and the edge list must exist before line_edge looks edges up by their
        // vertices.
        builder->compute_polygon_adjacencies();
        section.mesh->enable_edges();
        for (const auto& chain : lines_) {
            // A chain of n vertices gives n - 1 edges, one per consecutive pair: "l 1 2 3" gives
            // the edges 1-2 and 2-3.
            for (std::size_t k = 1; k < chain.vertices.size(); ++k) {
                section.line_edges.push_back(line_edge(
                    *section.mesh, chain.vertices[k - 1], chain.vertices[k]));
            }
        }
        // All "p" statements are flattened into one list in file order, converted to 0-based.
        for (const auto& corner : corners_) {
            for (const auto& index : corner.vertices) {
                section.corner_vertices.push_back(
                    static_cast<index_t>(index.value - 1));
            }
        }
        return section;
    }

private:
    [[noreturn]] void fail(std::string_view problem) const {
        fail_at(line_, problem);
    }

    // Produces "<name>:<line>: <problem>"; build uses it to report the line of a stored index
    // rather than the current one.
    [[noreturn]] void fail_at(std::size_t line,
                              std::string_view problem) const {
        throw ObjReadError(quarn::concat(name_, ":", line, ": ", problem));
    }

    double read_coordinate(std::string_view token) const {
        auto text = token;
        // from_chars refuses the '+' that text formats often write.
        if (text.size() > 1 && text[0] == '+' && text[1] != '-') {
            text.remove_prefix(1);
        }
        double value = 0;
        const auto [end, error] =
            std::from_chars(text.data(), text.data() + text.size(), value);
        // Tested before the generic failure so that "1e999" gets its own message.
        if (error == std::errc::result_out_of_range) {
            fail(quarn::concat("coordinate \"", token, "\" is out of range"));
        }
        // The token must be consumed whole: "2x" parses 2 but leaves "x", and is refused.
        if (error != std::errc{} || end != text.data() + text.size()) {
            fail(quarn::concat("expected a coordinate, got \"", token, "\""));
        }
        // from_chars accepts "nan" and "inf", so non-finite values are refused here.
        if (!std::isfinite(value)) {
            fail(quarn::concat("coordinate \"", token,
                               "\" is not a finite number"));
        }
        return value;
    }

    // A third coordinate is parsed and checked like the others, then dropped: only x and y are
    // stored.
    void read_vertex(const std::vector<std::string_view>& arguments) {
        if (arguments.size() < 2 || arguments.size() > 3) {
            fail(quarn::concat("a vertex has 2 or 3 coordinates, got ",
                               arguments.size()));
        }
        std::array<double, 2> coordinates{};
        for (std::size_t k = 0; k < arguments.size(); ++k) {
            const auto value = read_coordinate(arguments[k]);
            if (k < 2) {
                coordinates[k] = value;
            }
        }
        // The vertex count stays below NO_ID, so no 0-based index can ever reach it.
        if (points_.size() == quarn::NO_ID - 1) {
            fail("too many vertices");
        }
        points_.emplace_back(coordinates);
    }

    // Reads "a", "a/b", "a/b/c" or "a//c", keeping a.
    WrittenIndex read_index(std::string_view token) const {
        // The token is split at every slash: "2//2" gives "2", "", "2", and "2/1/" gives "2", "1",
        // "".
        std::vector<std::string_view> parts;
        for (std::size_t start = 0;;) {
            const auto slash = token.find('/', start);
            parts.push_back(token.substr(start, slash - start));
            if (slash == std::string_view::npos) {
                break;
            }
            start = slash + 1;
        }
        // The texture index may be left out between two slashes only.
        const bool valid_rest =
            parts.size() <= 3 && (parts.size() < 2 || all_digits(parts[1])) &&
            (parts.size() != 2 || !parts[1].empty()) &&
            (parts.size() != 3 || (!parts[2].empty() && all_digits(parts[2])));
        const auto vertex = parts[0];
        // "-1" gets its own message. A lone "-" or "-x" falls through to the generic one.
        if (!vertex.empty() && vertex[0] == '-' && vertex.size() > 1 &&
            all_digits(vertex.substr(1))) {
            fail(quarn::concat("relative index \"", token,
                               "\" is not supported: indices count from 1"));
        }
        if (!valid_rest || vertex.empty() || !all_digits(vertex)) {
            fail(quarn::concat("expected an index, got \"", token, "\""));
        }
        // Only digits reach this point, so the only possible failure is a value too large for 64
        // bits.
        std::uint64_t value = 0;
        const auto [end, error] = std::from_chars(
            vertex.data(), vertex.data() + vertex.size(), value);
        (void)end;
        if (error == std::errc::result_out_of_range) {
            // A value past 64 bits, such as 99999999999999999999999, cannot name a vertex, so it
            // is reported as not existing without the vertex count.
            fail(quarn::concat("vertex ", vertex, " does not exist"));
        }
        if (value == 0) {
            fail("vertex index 0: indices count from 1");
        }
        // Stamped with the current line so build can report it later.
        return {value, line_};
    }

    std::vector<WrittenIndex>
    read_indices(const std::vector<std::string_view>& arguments) const {
        std::vector<WrittenIndex> indices;
        for (const auto argument : arguments) {
            indices.push_back(read_index(argument));
        }
        return indices;
    }

    void read_polygon(const std::vector<std::string_view>& arguments) {
        if (arguments.size() < 3 || arguments.size() > MAX_POLYGON_SIZE) {
            fail(quarn::concat("a polygon has 3 to ", MAX_POLYGON_SIZE,
                               " vertices, got ", arguments.size()));
        }
        polygons_.push_back({read_indices(arguments), line_});
    }

    void read_line(const std::vector<std::string_view>& arguments) {
        if (arguments.size() < 2) {
            fail(quarn::concat("a line needs at least 2 vertices, got ",
                               arguments.size()));
        }
        lines_.push_back({read_indices(arguments), line_});
    }

    // Converts the written pair to 0-based and looks the edge up in the mesh's edge list. A pair
    // repeating one vertex is refused even if the lookup returns an edge. The error carries the
    // line of the first index.
    index_t line_edge(const quarn::SurfaceMesh<2>& mesh,
                      const WrittenIndex& from, const WrittenIndex& to) const {
        const auto edge = mesh.edges().edge_from_vertices(
            {static_cast<index_t>(from.value - 1),
             static_cast<index_t>(to.value - 1)});
        if (!edge || from.value == to.value) {
            fail_at(from.line, quarn::concat("no polygon edge joins vertices ",
                                             from.value, " and ", to.value));
        }
        return *edge;
    }

    std::string name_;
    // Lines read so far; 0 before the first line.
    std::size_t line_{0};
    std::vector<quarn::Point<2>> points_;
    std::vector<Element> polygons_;
    std::vector<Element> lines_;
    std::vector<Element> corners_;
};
} // namespace

namespace quarn {
namespace tools {
// getline strips the '\n', and a trailing '\r' is dropped later as a blank by tokens. A normal end
// of file only sets eof and fail, so only bad() counts as a read error.
ObjSection read_obj(std::istream& stream, std::string_view name) {
    Parser parser{name};
    std::string text;
    while (std::getline(stream, text)) {
        parser.parse_line(text);
    }
    if (stream.bad()) {
        throw ObjReadError(quarn::concat(name, ": the file cannot be read"));
    }
    return parser.build();
}

ObjSection read_obj_file(const std::string& path) {
    std::error_code error;
    // The error_code overload does not throw: a missing path gives false here and then fails to
    // open below.
    if (std::filesystem::is_directory(path, error)) {
        throw ObjReadError(quarn::concat(path, ": is a directory"));
    }
    // Binary mode keeps '\r' in the text, and tokens treats it as a blank.
    std::ifstream file{path, std::ios::binary};
    if (!file) {
        throw ObjReadError(quarn::concat(path, ": cannot be opened"));
    }
    return read_obj(file, path);
}
} // namespace tools
} // namespace quarn
