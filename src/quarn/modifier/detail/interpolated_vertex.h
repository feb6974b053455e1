#pragma once

#include <vector>

#include <quarn/basic/index.h>
#include <quarn/geometry/barycentric_coordinates.h>
#include <quarn/mesh/attribute_linear_interpolation.h>
#include <quarn/mesh/attribute_manager.h>

namespace quarn {
namespace detail {
// Returns the interpolation of a point inside an element of `vertices`:
// segment weights for two vertices, barycentric weights for a triangle,
// equal weights otherwise.
template <index_t dimension, typename Mesh, typename Vertices>
AttributeLinearInterpolation
element_interpolation(const Mesh& mesh, const Vertices& vertices,
                      const Point<dimension>& point) {
    AttributeLinearInterpolation interpolation;
    interpolation.indices.assign(vertices.begin(), vertices.end());
    if (vertices.size() == 2) {
        const auto weights = safe_segment_barycentric_coordinates(
            point, Segment<dimension>{mesh.point(vertices[0]),
                                      mesh.point(vertices[1])});
        interpolation.lambdas.assign(weights.begin(), weights.end());
    } else if (vertices.size() == 3) {
        const auto weights = safe_triangle_barycentric_coordinates(
            point, Triangle<dimension>{mesh.point(vertices[0]),
                                       mesh.point(vertices[1]),
                                       mesh.point(vertices[2])});
        interpolation.lambdas.assign(weights.begin(), weights.end());
    } else {
        interpolation.lambdas.assign(vertices.size(),
                                     1. / static_cast<double>(vertices.size()));
    }
    return interpolation;
}

// Adds a vertex at `point` whose attributes are interpolated from the
// element of `vertices` (see element_interpolation); returns its index.
template <index_t dimension, typename Mesh, typename Builder, typename Vertices>
index_t create_interpolated_vertex(const Mesh& mesh, Builder& builder,
                                   const Vertices& vertices,
                                   const Point<dimension>& point) {
    const auto interpolation = element_interpolation(mesh, vertices, point);
    const auto vertex = builder.create_point(point);
    mesh.vertex_attribute_manager().interpolate_attribute_value(interpolation,
                                                                vertex);
    return vertex;
}
} // namespace detail
} // namespace quarn
