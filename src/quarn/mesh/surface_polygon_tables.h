#pragma once

#include <array>

#include <absl/types/span.h>

#include <quarn/basic/index.h>

namespace quarn {
// The polygon tables of a surface mesh, read as they are stored, for
// passes over a whole mesh: the checked queries of SurfaceMesh cost a
// function call, a range check and often a copy per question, several
// times the work of a pass itself.
//
// Polygon p owns the "slots" offsets[p] to offsets[p + 1] - 1, one per
// local vertex and per local edge: slot offsets[p] + k holds local vertex
// k and the adjacency of local edge k (from local vertex k to local vertex
// k + 1 modulo the vertex count). Nothing is checked: indices must be in
// range. The spans stay valid until the next edit of the mesh.
struct SurfacePolygonTables {
    absl::Span<const index_t> offsets;
    absl::Span<const index_t> vertices;
    // By slot: the polygon across the polygon edge (NO_ID on the border)
    // and its local edge there.
    absl::Span<const index_t> adjacent_polygons;
    absl::Span<const local_index_t> adjacent_edges;

    index_t nb_polygons() const {
        return static_cast<index_t>(offsets.size() - 1);
    }

    index_t nb_slots() const { return static_cast<index_t>(vertices.size()); }

    index_t nb_polygon_vertices(index_t polygon) const {
        return offsets[polygon + 1] - offsets[polygon];
    }

    absl::Span<const index_t> polygon_vertices(index_t polygon) const {
        return vertices.subspan(offsets[polygon], nb_polygon_vertices(polygon));
    }

    // Returns the slot of the local vertex or edge `local` of `polygon`.
    index_t slot(index_t polygon, local_index_t local) const {
        return offsets[polygon] + local;
    }

    // Returns the slot following `slot` around its polygon, which starts
    // at `first`, a polygon of `size` vertices.
    static index_t next_slot(index_t slot, index_t first, index_t size) {
        return slot + 1 == first + size ? first : slot + 1;
    }

    // Returns the two vertices of local edge `edge` of `polygon`, in
    // polygon order.
    std::array<index_t, 2> edge_vertices(index_t polygon,
                                         local_index_t edge) const {
        const auto first = offsets[polygon];
        const auto at = first + edge;
        return {vertices[at],
                vertices[next_slot(at, first, nb_polygon_vertices(polygon))]};
    }
};
} // namespace quarn
