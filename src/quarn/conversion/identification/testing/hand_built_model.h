#pragma once

// A small model built by hand for the identification tests: components
// are given by the unique vertices of their mesh vertices, and every mesh
// vertex on unique vertex u sits at place(u).

#include <algorithm>
#include <array>
#include <ostream>
#include <string>
#include <vector>

#include <quarn/model/brep.h>
#include <quarn/model/brep_builder.h>
#include <quarn/model/detail/model_traits.h>
#include <quarn/model/section.h>
#include <quarn/model/section_builder.h>

namespace quarn {
namespace testing {
// What a test compares of a line: its edges through unique vertices
// (each pair sorted, the list sorted), its vertex count and its numbers of
// boundary and internal corners.
struct LineShape {
    std::vector<std::array<index_t, 2>> edges;
    index_t nb_vertices;
    index_t nb_boundaries;
    index_t nb_internals;

    friend bool operator==(const LineShape& a, const LineShape& b) {
        return a.edges == b.edges && a.nb_vertices == b.nb_vertices &&
               a.nb_boundaries == b.nb_boundaries &&
               a.nb_internals == b.nb_internals;
    }
    friend bool operator<(const LineShape& a, const LineShape& b) {
        return a.edges < b.edges;
    }
    friend std::ostream& operator<<(std::ostream& out, const LineShape& shape) {
        out << "{edges";
        for (const auto& [first, second] : shape.edges) {
            out << " " << first << "-" << second;
        }
        return out << ", " << shape.nb_vertices << " vertices, "
                   << shape.nb_boundaries << " boundaries, "
                   << shape.nb_internals << " internals}";
    }
};

template <typename Model>
class HandBuiltModel {
public:
    static constexpr index_t dim = Model::dim;

    // Returns the point of unique vertex u: distinct for distinct u.
    static Point<dim> place(index_t u) {
        Point<dim> point;
        point.set_value(0, double(u % 10));
        point.set_value(1, double(u / 10));
        return point;
    }

    explicit HandBuiltModel(index_t nb_unique_vertices) {
        builder.create_unique_vertices(nb_unique_vertices);
    }

    // Adds a corner on unique vertex u.
    uuid add_corner(index_t u, const std::string& name = {}) {
        const auto id = builder.add_corner();
        builder.corner_mesh_builder(id)->create_point(place(u));
        builder.set_unique_vertex({model.corner(id).component_id(), 0}, u);
        if (!name.empty()) {
            builder.set_corner_name(id, name);
        }
        return id;
    }

    // Adds a line with one mesh vertex per entry of `uniques` and the
    // given edges between mesh vertices.
    uuid add_line(const std::vector<index_t>& uniques,
                  const std::vector<std::array<index_t, 2>>& edges,
                  const std::string& name = {}) {
        const auto id = builder.add_line();
        auto mesh = builder.line_mesh_builder(id);
        const auto component = model.line(id).component_id();
        for (index_t v = 0; v < uniques.size(); ++v) {
            mesh->create_point(place(uniques[v]));
            builder.set_unique_vertex({component, v}, uniques[v]);
        }
        for (const auto& [first, second] : edges) {
            mesh->create_edge(first, second);
        }
        if (!name.empty()) {
            builder.set_line_name(id, name);
        }
        return id;
    }

    // Adds a line running through `chain`, closed by a last edge back to
    // its first vertex when `closed`.
    uuid add_chain(const std::vector<index_t>& chain, bool closed = false,
                   const std::string& name = {}) {
        std::vector<std::array<index_t, 2>> edges;
        for (index_t k = 0; k + 1 < chain.size(); ++k) {
            edges.push_back({k, k + 1});
        }
        if (closed) {
            edges.push_back({index_t(chain.size() - 1), 0});
        }
        return add_line(chain, edges, name);
    }

    // Adds a surface with one mesh vertex per entry of `uniques` and the
    // given polygons between mesh vertices, adjacencies computed.
    uuid add_surface(const std::vector<index_t>& uniques,
                     const std::vector<std::vector<index_t>>& polygons,
                     const std::string& name = {}) {
        const auto id = builder.add_surface();
        auto mesh = builder.surface_mesh_builder(id);
        const auto component = model.surface(id).component_id();
        for (index_t v = 0; v < uniques.size(); ++v) {
            mesh->create_point(place(uniques[v]));
            builder.set_unique_vertex({component, v}, uniques[v]);
        }
        for (const auto& polygon : polygons) {
            mesh->create_polygon(polygon);
        }
        mesh->compute_polygon_adjacencies();
        if (!name.empty()) {
            builder.set_surface_name(id, name);
        }
        return id;
    }

    // Adds a surface whose mesh vertices are the listed unique vertices and
    // whose polygons are given on unique vertices.
    uuid add_surface_on(const std::vector<std::vector<index_t>>& polygons,
                        const std::string& name = {}) {
        std::vector<index_t> uniques;
        std::vector<std::vector<index_t>> local;
        for (const auto& polygon : polygons) {
            local.emplace_back();
            for (const auto u : polygon) {
                const auto it = std::find(uniques.begin(), uniques.end(), u);
                local.back().push_back(
                    static_cast<index_t>(it - uniques.begin()));
                if (it == uniques.end()) {
                    uniques.push_back(u);
                }
            }
        }
        return add_surface(uniques, local, name);
    }

    // Returns the unique vertex of a line mesh vertex.
    index_t line_unique(const uuid& line, index_t vertex) const {
        return model.unique_vertex({model.line(line).component_id(), vertex});
    }

    // Returns the unique vertices of every edge of a line, each sorted.
    std::vector<std::array<index_t, 2>> line_edges(const uuid& line) const {
        std::vector<std::array<index_t, 2>> edges;
        const auto& mesh = model.line(line).mesh();
        for (index_t e = 0; e < mesh.nb_edges(); ++e) {
            auto a = line_unique(line, mesh.edge_vertices(e)[0]);
            auto b = line_unique(line, mesh.edge_vertices(e)[1]);
            edges.push_back({std::min(a, b), std::max(a, b)});
        }
        std::sort(edges.begin(), edges.end());
        return edges;
    }

    // Returns the shapes of all lines, sorted by edges.
    std::vector<LineShape> line_shapes() const {
        std::vector<LineShape> shapes;
        for (const auto& line : model.lines()) {
            shapes.push_back({line_edges(line.id()), line.mesh().nb_vertices(),
                              model.nb_boundaries(line.id()),
                              model.nb_internals(line.id())});
        }
        std::sort(shapes.begin(), shapes.end());
        return shapes;
    }

    Model model;
    ModelBuilder<Model> builder{model};
};

// Two unit squares side by side, two triangles each, on the unique
// vertices 0 1 2 (bottom) and 3 4 5 (top): `left` on 0 1 4 3, `right` on
// 1 2 5 4, sharing the edge 1-4.
template <typename Model>
struct TwoSquares : HandBuiltModel<Model> {
    TwoSquares() : HandBuiltModel<Model>(6) {
        left = this->add_surface_on({{0, 1, 4}, {0, 4, 3}});
        right = this->add_surface_on({{1, 2, 5}, {1, 5, 4}});
    }
    uuid left;
    uuid right;
};
} // namespace testing
} // namespace quarn
