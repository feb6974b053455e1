#pragma once

#include <tuple>
#include <type_traits>
#include <utility>

#include <quarn/basic/index.h>

namespace quarn {
// Local vertex `vertex_id` of polygon `polygon_id`.
struct PolygonVertex {
    PolygonVertex() = default;
    PolygonVertex(index_t polygon, local_index_t vertex)
        : polygon_id(polygon), vertex_id(vertex) {}

    index_t polygon_id{NO_ID};
    local_index_t vertex_id{NO_LID};
};

// Local edge `edge_id` of polygon `polygon_id`: it runs from local vertex
// `edge_id` to local vertex (`edge_id` + 1) modulo the vertex count.
struct PolygonEdge {
    PolygonEdge() = default;
    PolygonEdge(index_t polygon, local_index_t edge)
        : polygon_id(polygon), edge_id(edge) {}

    index_t polygon_id{NO_ID};
    local_index_t edge_id{NO_LID};
};

// End `vertex_id` (0 or 1) of graph edge `edge_id`; the other end is
// 1 - vertex_id.
struct EdgeVertex {
    EdgeVertex() = default;
    EdgeVertex(index_t edge, local_index_t vertex)
        : edge_id(edge), vertex_id(vertex) {}

    // Returns the other end of the same edge.
    EdgeVertex opposite() const {
        return {edge_id, static_cast<local_index_t>(1 - vertex_id)};
    }

    index_t edge_id{NO_ID};
    local_index_t vertex_id{NO_LID};
};

// Local vertex `vertex_id` of polyhedron `polyhedron_id`.
struct PolyhedronVertex {
    PolyhedronVertex() = default;
    PolyhedronVertex(index_t polyhedron, local_index_t vertex)
        : polyhedron_id(polyhedron), vertex_id(vertex) {}

    index_t polyhedron_id{NO_ID};
    local_index_t vertex_id{NO_LID};
};

// Local facet `facet_id` of polyhedron `polyhedron_id`.
struct PolyhedronFacet {
    PolyhedronFacet() = default;
    PolyhedronFacet(index_t polyhedron, local_index_t facet)
        : polyhedron_id(polyhedron), facet_id(facet) {}

    index_t polyhedron_id{NO_ID};
    local_index_t facet_id{NO_LID};
};

// Vertex `vertex_id` of a polyhedron facet, in the facet's own order.
struct PolyhedronFacetVertex {
    PolyhedronFacetVertex() = default;
    PolyhedronFacetVertex(const PolyhedronFacet& facet, local_index_t vertex)
        : polyhedron_facet(facet), vertex_id(vertex) {}

    PolyhedronFacet polyhedron_facet;
    local_index_t vertex_id{NO_LID};
};

namespace detail {
inline auto tie(const PolygonVertex& x) {
    return std::tie(x.polygon_id, x.vertex_id);
}
inline auto tie(const PolygonEdge& x) {
    return std::tie(x.polygon_id, x.edge_id);
}
inline auto tie(const EdgeVertex& x) {
    return std::tie(x.edge_id, x.vertex_id);
}
inline auto tie(const PolyhedronVertex& x) {
    return std::tie(x.polyhedron_id, x.vertex_id);
}
inline auto tie(const PolyhedronFacet& x) {
    return std::tie(x.polyhedron_id, x.facet_id);
}
inline auto tie(const PolyhedronFacetVertex& x) {
    return std::tie(x.polyhedron_facet.polyhedron_id,
                    x.polyhedron_facet.facet_id, x.vertex_id);
}

template <typename T>
using IsElementIdentifier = std::disjunction<
    std::is_same<T, PolygonVertex>, std::is_same<T, PolygonEdge>,
    std::is_same<T, EdgeVertex>, std::is_same<T, PolyhedronVertex>,
    std::is_same<T, PolyhedronFacet>, std::is_same<T, PolyhedronFacetVertex>>;
} // namespace detail

// Comparisons and hashing of the records above, field by field.
template <typename T,
          typename = std::enable_if_t<detail::IsElementIdentifier<T>::value>>
bool operator==(const T& a, const T& b) {
    return detail::tie(a) == detail::tie(b);
}
template <typename T,
          typename = std::enable_if_t<detail::IsElementIdentifier<T>::value>>
bool operator!=(const T& a, const T& b) {
    return !(a == b);
}
template <typename T,
          typename = std::enable_if_t<detail::IsElementIdentifier<T>::value>>
bool operator<(const T& a, const T& b) {
    return detail::tie(a) < detail::tie(b);
}
template <typename H, typename T,
          typename = std::enable_if_t<detail::IsElementIdentifier<T>::value>>
H AbslHashValue(H h, const T& x) {
    return H::combine(std::move(h), detail::tie(x));
}
} // namespace quarn
