// quarn-section: converts a 2D triangle or polygon mesh into a Section and
// prints a summary of its topology.
//
// Input: a Wavefront OBJ subset. "v x y [z]" vertices (z ignored),
// "f a b c ..." polygons, "l a b ..." chains of edges that must become
// line edges, "p a ..." vertices that must become corners; indices are
// 1-based; '#' starts a comment.
//
// Usage: quarn-section <mesh.obj>

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <absl/container/flat_hash_map.h>

#include <quarn/conversion/common/quarn_conversion_model_library.h>
#include <quarn/conversion/from_elements/surface_elements_conversion.h>
#include <quarn/mesh/surface_edges.h>
#include <quarn/mesh/surface_mesh.h>
#include <quarn/mesh/surface_mesh_builder.h>

namespace {
using quarn::index_t;

struct Input {
    std::unique_ptr<quarn::SurfaceMesh<2>> mesh;
    std::vector<std::pair<index_t, index_t>> line_vertex_pairs;
    std::vector<index_t> corner_vertices;
};

std::runtime_error parse_error(const std::string& path, std::size_t line,
                               const std::string& what) {
    return std::runtime_error(path + ":" + std::to_string(line) + ": " + what);
}

Input read_obj(const std::string& path) {
    std::ifstream file{path};
    if (!file) {
        throw std::runtime_error("cannot open " + path);
    }
    Input input;
    input.mesh = quarn::SurfaceMesh<2>::create();
    auto builder = quarn::SurfaceMeshBuilder<2>::create(*input.mesh);
    std::vector<std::vector<index_t>> polygons;
    std::string text;
    std::size_t number = 0;
    const auto read_indices = [&](std::istringstream& fields) {
        std::vector<index_t> indices;
        std::string token;
        while (fields >> token) {
            // "a/b/c" forms keep their vertex index.
            const auto value = std::stol(token.substr(0, token.find('/')));
            if (value < 1) {
                throw parse_error(path, number, "indices start at 1");
            }
            indices.push_back(static_cast<index_t>(value - 1));
        }
        return indices;
    };
    while (std::getline(file, text)) {
        ++number;
        std::istringstream fields{text};
        std::string kind;
        if (!(fields >> kind) || kind[0] == '#') {
            continue;
        }
        try {
            if (kind == "v") {
                double x = 0;
                double y = 0;
                if (!(fields >> x >> y)) {
                    throw parse_error(path, number, "expected coordinates");
                }
                builder->create_point(quarn::Point<2>({x, y}));
            } else if (kind == "f") {
                polygons.push_back(read_indices(fields));
            } else if (kind == "l") {
                const auto chain = read_indices(fields);
                for (std::size_t k = 1; k < chain.size(); ++k) {
                    input.line_vertex_pairs.emplace_back(chain[k - 1], chain[k]);
                }
            } else if (kind == "p") {
                for (const auto vertex : read_indices(fields)) {
                    input.corner_vertices.push_back(vertex);
                }
            }
        } catch (const std::invalid_argument&) {
            throw parse_error(path, number, "expected an index");
        }
    }
    for (const auto& polygon : polygons) {
        builder->create_polygon(polygon);
    }
    builder->compute_polygon_adjacencies();
    input.mesh->enable_edges();
    return input;
}

// Numbers the components of a range in range order.
template <typename Range>
absl::flat_hash_map<quarn::uuid, index_t> numbering(const Range& range) {
    absl::flat_hash_map<quarn::uuid, index_t> numbers;
    for (const auto& component : range) {
        numbers.emplace(component.id(), static_cast<index_t>(numbers.size()));
    }
    return numbers;
}

template <typename Range>
std::string list(const Range& range,
                 const absl::flat_hash_map<quarn::uuid, index_t>& numbers) {
    std::string text = "[";
    for (const auto& component : range) {
        if (text.size() > 1) {
            text += ", ";
        }
        text += std::to_string(numbers.at(component.id()));
    }
    return text + "]";
}

void print_summary(const quarn::Section& section) {
    std::cout << "corners:          " << section.nb_corners() << "\n"
              << "lines:            " << section.nb_lines() << "\n"
              << "surfaces:         " << section.nb_surfaces() << "\n"
              << "model boundaries: " << section.nb_model_boundaries() << "\n"
              << "unique vertices:  " << section.nb_unique_vertices() << "\n";
    const auto corners = numbering(section.corners());
    const auto lines = numbering(section.lines());
    index_t number = 0;
    for (const auto& line : section.lines()) {
        std::cout << "line " << number++ << ": " << line.mesh().nb_edges()
                  << " edges, corners " << list(section.boundaries(line), corners)
                  << "\n";
    }
    number = 0;
    for (const auto& surface : section.surfaces()) {
        std::cout << "surface " << number++ << ": "
                  << surface.mesh().nb_polygons() << " polygons, boundary lines "
                  << list(section.boundaries(surface), lines)
                  << ", internal lines "
                  << list(section.internal_lines(surface), lines) << "\n";
    }
    number = 0;
    for (const auto& boundary : section.model_boundaries()) {
        std::cout << "model boundary " << number++ << ": lines "
                  << list(section.model_boundary_items(boundary), lines) << "\n";
    }
}
} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: quarn-section <mesh.obj>\n";
        return 2;
    }
    try {
        quarn::QuarnConversionModelLibrary::initialize();
        auto input = read_obj(argv[1]);
        std::vector<index_t> line_edges;
        for (const auto& [a, b] : input.line_vertex_pairs) {
            const auto edge = input.mesh->edges().edge_from_vertices({a, b});
            if (!edge) {
                std::cerr << "quarn-section: no mesh edge joins vertices "
                          << a + 1 << " and " << b + 1 << "\n";
                return 1;
            }
            line_edges.push_back(*edge);
        }
        std::cout << "input: " << input.mesh->nb_vertices() << " vertices, "
                  << input.mesh->nb_polygons() << " polygons, "
                  << line_edges.size() << " line edges, "
                  << input.corner_vertices.size() << " corner vertices\n";
        const auto result = quarn::convert_surface_elements_into_section(
            *input.mesh, input.corner_vertices, line_edges);
        print_summary(result.model);
    } catch (const std::exception& error) {
        std::cerr << "quarn-section: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
