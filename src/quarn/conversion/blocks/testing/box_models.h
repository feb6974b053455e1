#pragma once

// Hand-built BReps made of boxes for the block tests: unique vertices are
// shared by coordinates, surfaces are given by polygons over them, and
// lines are put on the surface borders.

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <quarn/model/brep.h>
#include <quarn/mesh/solid_mesh_builder.h>
#include <quarn/model/brep_builder.h>
#include <quarn/model/testing/model_fixtures.h>

namespace quarn {
namespace testing {
using Polygons = std::vector<std::vector<index_t>>;

struct BoxModel {
    BoxModel() : builder(brep) {}

    // Returns the unique vertex at `point`, created on first use.
    index_t vertex(const Point<3>& point) {
        const std::array<double, 3> key{point.value(0), point.value(1),
                                        point.value(2)};
        const auto it = vertex_of.find(key);
        if (it != vertex_of.end()) {
            return it->second;
        }
        const auto created = builder.create_unique_vertex();
        points.push_back(point);
        vertex_of.emplace(key, created);
        return created;
    }

    // Returns the six faces of the box [low, high] as quads whose normals
    // point outwards, or inwards when `inwards`.
    Polygons box_faces(const std::array<double, 3>& low,
                       const std::array<double, 3>& high,
                       bool inwards = false) {
        std::array<index_t, 8> c;
        for (index_t k = 0; k < 8; ++k) {
            c[k] = vertex(
                Point<3>({k & 1 ? high[0] : low[0], k & 2 ? high[1] : low[1],
                          k & 4 ? high[2] : low[2]}));
        }
        Polygons faces{{c[0], c[2], c[3], c[1]}, {c[4], c[5], c[7], c[6]},
                       {c[0], c[1], c[5], c[4]}, {c[2], c[6], c[7], c[3]},
                       {c[0], c[4], c[6], c[2]}, {c[1], c[3], c[7], c[5]}};
        if (inwards) {
            for (auto& face : faces) {
                std::reverse(face.begin(), face.end());
            }
        }
        return faces;
    }

    // Adds a surface made of `polygons` over unique vertices.
    uuid add_surface(const Polygons& polygons, const std::string& name = {}) {
        const auto id = testing::add_surface(brep, builder, points, polygons);
        if (!name.empty()) {
            builder.set_surface_name(id, name);
        }
        surface_polygons.emplace_back(id, polygons);
        return id;
    }

    // Adds one single-edge line on every polygon edge that lies on the
    // border of a surface added so far (and has no line yet), bounding the
    // surfaces it borders and internal to those it crosses.
    void add_border_lines() {
        std::map<std::pair<index_t, index_t>, std::vector<std::pair<uuid, int>>>
            uses;
        for (const auto& [id, polygons] : surface_polygons) {
            std::map<std::pair<index_t, index_t>, int> count;
            for (const auto& polygon : polygons) {
                for (std::size_t k = 0; k < polygon.size(); ++k) {
                    const auto a = polygon[k];
                    const auto b = polygon[(k + 1) % polygon.size()];
                    ++count[{std::min(a, b), std::max(a, b)}];
                }
            }
            for (const auto& [edge, n] : count) {
                uses[edge].emplace_back(id, n);
            }
        }
        for (const auto& [edge, surfaces] : uses) {
            const bool on_border =
                std::any_of(surfaces.begin(), surfaces.end(),
                            [](const auto& use) { return use.second == 1; });
            if (!on_border || lines_on.count(edge)) {
                continue;
            }
            const auto& line = brep.line(
                add_line(brep, builder, points, {edge.first, edge.second}));
            lines_on.insert(edge);
            for (const auto& [id, n] : surfaces) {
                if (n == 1) {
                    builder.add_line_surface_boundary_relationship(
                        line, brep.surface(id));
                } else {
                    builder.add_line_surface_internal_relationship(
                        line, brep.surface(id));
                }
            }
        }
    }

    // Removes a surface added through add_surface.
    void remove_surface(const uuid& id) {
        builder.remove_surface(brep.surface(id));
        surface_polygons.erase(
            std::find_if(surface_polygons.begin(), surface_polygons.end(),
                         [&](const auto& entry) { return entry.first == id; }));
        for (auto it = face_surface.begin(); it != face_surface.end(); ++it) {
            if (it->second == id) {
                face_surface.erase(it);
                break;
            }
        }
    }

    // Returns the faces of the unit cells with the given low corners, one
    // surface per distinct face (a wall between two cells is one surface),
    // in cell then face order.
    std::vector<uuid>
    add_cell_faces(const std::vector<std::array<double, 3>>& cells) {
        std::vector<uuid> ids;
        for (const auto& low : cells) {
            for (const auto& face : box_faces(low, unit_high(low))) {
                auto key = face;
                std::sort(key.begin(), key.end());
                const auto found = face_surface.find(key);
                if (found == face_surface.end()) {
                    const auto id = add_surface({face});
                    face_surface.emplace(key, id);
                    ids.push_back(id);
                }
            }
        }
        return ids;
    }

    // Returns the surface of the face with the given corners, from
    // add_cell_faces.
    uuid face(std::vector<index_t> corners) const {
        std::sort(corners.begin(), corners.end());
        return face_surface.at(corners);
    }

    // Adds a block named `name` whose mesh has one hexahedron per unit
    // cell, its vertices registered on the unique vertices of their place,
    // bounded by `boundaries`.
    uuid add_hexahedral_block(const std::vector<std::array<double, 3>>& cells,
                              const std::vector<uuid>& boundaries,
                              const std::string& name = {}) {
        const auto id = builder.add_block();
        auto mesh = builder.block_mesh_builder(id);
        const auto& block = brep.block(id);
        std::map<index_t, index_t> block_vertex;
        for (const auto& low : cells) {
            const auto high = unit_high(low);
            std::vector<index_t> vertices;
            for (index_t k = 0; k < 8; ++k) {
                const auto u = vertex(Point<3>({k & 1 ? high[0] : low[0],
                                                k & 2 ? high[1] : low[1],
                                                k & 4 ? high[2] : low[2]}));
                auto found = block_vertex.find(u);
                if (found == block_vertex.end()) {
                    const auto v = mesh->create_point(points[u]);
                    builder.set_unique_vertex({block.component_id(), v}, u);
                    found = block_vertex.emplace(u, v).first;
                }
                vertices.push_back(found->second);
            }
            mesh->create_polyhedron(vertices, {{0, 2, 3, 1},
                                               {4, 5, 7, 6},
                                               {0, 1, 5, 4},
                                               {2, 6, 7, 3},
                                               {0, 4, 6, 2},
                                               {1, 3, 7, 5}});
        }
        mesh->compute_polyhedron_adjacencies();
        for (const auto& surface : boundaries) {
            builder.add_surface_block_boundary_relationship(
                brep.surface(surface), block);
        }
        if (!name.empty()) {
            builder.set_block_name(id, name);
        }
        return id;
    }

    static std::array<double, 3> unit_high(const std::array<double, 3>& low) {
        return {low[0] + 1, low[1] + 1, low[2] + 1};
    }

    // Adds the box [low, high] as six surfaces, named prefix + face index.
    std::vector<uuid> add_box_surfaces(const std::array<double, 3>& low,
                                       const std::array<double, 3>& high,
                                       const std::string& prefix = {}) {
        std::vector<uuid> ids;
        const auto faces = box_faces(low, high);
        for (std::size_t f = 0; f < faces.size(); ++f) {
            ids.push_back(add_surface(
                {faces[f]},
                prefix.empty() ? prefix : prefix + std::to_string(f)));
        }
        return ids;
    }

    BRep brep;
    BRepBuilder builder;
    std::vector<Point<3>> points;
    std::map<std::array<double, 3>, index_t> vertex_of;
    std::vector<std::pair<uuid, Polygons>> surface_polygons;
    std::set<std::pair<index_t, index_t>> lines_on;
    std::map<std::vector<index_t>, uuid> face_surface;
};

// Returns the surfaces of `ids` sorted, to compare lists whatever their
// order.
inline std::vector<uuid> sorted(std::vector<uuid> ids) {
    std::sort(ids.begin(), ids.end());
    return ids;
}
} // namespace testing
} // namespace quarn
