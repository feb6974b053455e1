#pragma once

// Small builders of hand-made models for the tests of the model layer and
// the layers above. Every mesh vertex is registered on the unique vertex
// of the same place.

#include <vector>

#include <quarn/mesh/solid_mesh_builder.h>
#include <quarn/mesh/surface_mesh_builder.h>
#include <quarn/model/detail/model_traits.h>

namespace quarn {
namespace testing {
// Creates one unique vertex per point, numbered like `points`.
template <typename Model>
void create_unique_vertices(ModelBuilder<Model>& builder,
                            const std::vector<Point<Model::dim>>& points) {
    builder.create_unique_vertices(static_cast<index_t>(points.size()));
}

// Adds a surface whose mesh has the given polygons over unique vertices;
// its mesh vertices follow the order of first use. Adjacency is computed.
template <typename Model>
uuid add_surface(Model& model, ModelBuilder<Model>& builder,
                 const std::vector<Point<Model::dim>>& points,
                 const std::vector<std::vector<index_t>>& polygons,
                 const MeshImpl* impl = nullptr) {
    const auto id = impl ? builder.add_surface(*impl) : builder.add_surface();
    auto mesh = builder.surface_mesh_builder(id);
    const auto component = model.surface(id).component_id();
    std::vector<index_t> vertex_of(points.size(), NO_ID);
    for (const auto& polygon : polygons) {
        std::vector<index_t> vertices;
        for (const auto u : polygon) {
            if (vertex_of[u] == NO_ID) {
                vertex_of[u] = mesh->create_point(points[u]);
                builder.set_unique_vertex({component, vertex_of[u]}, u);
            }
            vertices.push_back(vertex_of[u]);
        }
        mesh->create_polygon(vertices);
    }
    mesh->compute_polygon_adjacencies();
    return id;
}

// Adds a line through the given unique vertices, in order.
template <typename Model>
uuid add_line(Model& model, ModelBuilder<Model>& builder,
              const std::vector<Point<Model::dim>>& points,
              const std::vector<index_t>& chain) {
    const auto id = builder.add_line();
    auto mesh = builder.line_mesh_builder(id);
    const auto component = model.line(id).component_id();
    for (std::size_t i = 0; i < chain.size(); ++i) {
        const auto vertex = mesh->create_point(points[chain[i]]);
        builder.set_unique_vertex({component, vertex}, chain[i]);
        if (i > 0) {
            mesh->create_edge(vertex - 1, vertex);
        }
    }
    return id;
}

// Adds a corner at a unique vertex.
template <typename Model>
uuid add_corner(Model& model, ModelBuilder<Model>& builder,
                const std::vector<Point<Model::dim>>& points, index_t at) {
    const auto id = builder.add_corner();
    const auto vertex =
        builder.corner_mesh_builder(id)->create_point(points[at]);
    builder.set_unique_vertex({model.corner(id).component_id(), vertex}, at);
    return id;
}

// Adds a block of tetrahedra (given over unique vertices, positive
// orientation) with a tetrahedral mesh; adjacency is computed.
inline uuid
add_tetrahedral_block(BRep& model, BRepBuilder& builder,
                      const std::vector<Point<3>>& points,
                      const std::vector<std::array<index_t, 4>>& tetrahedra) {
    const auto id = builder.add_block(MeshImpl{"OpenQuarnTetrahedralSolid3D"});
    auto mesh = builder.block_mesh_builder(id);
    const auto component = model.block(id).component_id();
    std::vector<index_t> vertex_of(points.size(), NO_ID);
    for (const auto& tetrahedron : tetrahedra) {
        std::vector<index_t> vertices;
        for (const auto u : tetrahedron) {
            if (vertex_of[u] == NO_ID) {
                vertex_of[u] = mesh->create_point(points[u]);
                builder.set_unique_vertex({component, vertex_of[u]}, u);
            }
            vertices.push_back(vertex_of[u]);
        }
        mesh->create_polyhedron(vertices,
                                {{1, 2, 3}, {0, 3, 2}, {0, 1, 3}, {0, 2, 1}});
    }
    mesh->compute_polyhedron_adjacencies();
    return id;
}
} // namespace testing
} // namespace quarn
