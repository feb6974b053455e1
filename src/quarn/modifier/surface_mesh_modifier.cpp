/*
 * Implements the surface split modifier behind a pointer to Impl, which holds references to the
 * mesh and its builder plus a lazily grown vector of flags for replaced polygons. Each split
 * checks its input, then builds the replacement polygons through the builder, copying attributes
 * from the polygon they replace. It then flags that polygon inactive and finally relinks adjacency
 * around the new polygons only. Inactive polygons keep their indices until clean() hands the flags
 * to the builder's deletion and resets the state. The public methods forward one-to-one to Impl.
 */
#include <quarn/modifier/surface_mesh_modifier.h>

#include <numeric>

#include <quarn/basic/concat.h>
#include <quarn/basic/openquarn_exception.h>
#include <quarn/mesh/surface_mesh.h>
#include <quarn/mesh/surface_mesh_builder.h>
#include <quarn/modifier/detail/interpolated_vertex.h>

namespace quarn {
template <index_t dimension>
class SurfaceMeshModifier<dimension>::Impl {
public:
    Impl(const SurfaceMesh<dimension>& mesh,
         SurfaceMeshBuilder<dimension>& builder)
        : mesh_(mesh), builder_(builder) {}

    SplitPolygonEdgeInfo split_edge(const PolygonEdge& polygon_edge,
                                    const Point<dimension>& point) {
        // Checked before the vertex is created, so a rejected call adds no vertex to the mesh.
        check_active(polygon_edge.polygon_id,
                     "SurfaceMeshModifier::split_edge");
        const auto vertices = mesh_.polygon_edge_vertices(polygon_edge);
        // The new vertex is created first. The pair overload then splits every active polygon on
        // the edge's vertex pair, not only the polygon of polygon_edge.
        return split_edge(vertices, detail::create_interpolated_vertex(
                                        mesh_, builder_, vertices, point));
    }

    SplitPolygonEdgeInfo split_edge(const std::array<index_t, 2>& vertices,
                                    index_t new_vertex) {
        mesh_.check_vertex(new_vertex, "SurfaceMeshModifier::split_edge");
        SplitPolygonEdgeInfo info;
        info.new_vertex = new_vertex;
        std::vector<index_t> created;
        // The polygon edges on the pair are fetched once before any polygon is created, so
        // replacements made in this loop are not visited.
        for (const auto& edge :
             mesh_.polygons_from_edge_vertices(vertices[0], vertices[1])) {
            const auto polygon = edge.polygon_id;
            if (!is_active(polygon)) {
                continue;
            }
            // A polygon holding the pair twice is split once, on its first
            // such edge.
            if (!info.polygons.empty() &&
                info.polygons.back().second == polygon) {
                continue;
            }
            // A triangle yields two replacements and a larger polygon one; each is paired with the
            // old index in creation order.
            for (const auto replacement : replace_edge(edge, new_vertex)) {
                info.polygons.emplace_back(replacement, polygon);
                created.push_back(replacement);
            }
            // The is_active check above keeps a polygon from being deactivated twice, so
            // nb_inactive_ stays equal to the number of set flags.
            deactivate(polygon);
        }
        // Runs once after every polygon on the pair is replaced, so pairing sees only the final
        // active polygons. With no active polygon on the pair, created is empty and only the
        // vertex is returned.
        relink(created);
        return info;
    }

    SplitPolygonEdgeInfo split_polygon(index_t polygon,
                                       const Point<dimension>& point) {
        check_active(polygon, "SurfaceMeshModifier::split_polygon");
        return split_polygon(
            polygon,
            detail::create_interpolated_vertex(
                mesh_, builder_, mesh_.polygon_vertices(polygon), point));
    }

    SplitPolygonEdgeInfo split_polygon(index_t polygon, index_t new_vertex) {
        // Checked again because this overload is public and also takes a caller's vertex directly.
        check_active(polygon, "SurfaceMeshModifier::split_polygon");
        mesh_.check_vertex(new_vertex, "SurfaceMeshModifier::split_polygon");
        SplitPolygonEdgeInfo info;
        info.new_vertex = new_vertex;
        const auto vertices = mesh_.polygon_vertices(polygon);
        std::vector<index_t> created;
        // Fan of n triangles: triangle (0, 1, 2) split at vertex 4 gives (0, 1, 4), (1, 2, 4) and
        // (2, 0, 4), with the modulo closing the last one.
        for (std::size_t i = 0; i < vertices.size(); ++i) {
            const std::array<index_t, 3> triangle{
                vertices[i], vertices[(i + 1) % vertices.size()], new_vertex};
            created.push_back(create_copy(polygon, triangle));
            info.polygons.emplace_back(created.back(), polygon);
        }
        deactivate(polygon);
        relink(created);
        return info;
    }

    bool is_active(index_t polygon) const {
        mesh_.check_polygon(polygon, "SurfaceMeshModifier::is_polygon_active");
        // Indices past the flag vector are active. The vector only grows on deactivation, so
        // polygons created after the last one have no entry.
        return polygon >= inactive_.size() || !inactive_[polygon];
    }

    bool has_inactive() const { return nb_inactive_ != 0; }

    CleanInfo clean() {
        CleanInfo info;
        info.vertices.resize(mesh_.nb_vertices());
        std::iota(info.vertices.begin(), info.vertices.end(), index_t{0});
        // Padded to one flag per polygon so the builder's deletion gets a full mask; its result is
        // the old-to-new polygon table.
        inactive_.resize(mesh_.nb_polygons(), false);
        info.polygons = builder_.delete_polygons(inactive_);
        // Reset after deletion, because the survivors are renumbered and all of them are active.
        inactive_.clear();
        nb_inactive_ = 0;
        return info;
    }

private:
    void check_active(index_t polygon, const char* operation) const {
        mesh_.check_polygon(polygon, operation);
        if (!is_active(polygon)) {
            throw OpenQuarnMeshException(
                {}, ExceptionKind::INVALID_INPUT,
                concat("[", operation, "] Polygon ", polygon,
                       " was replaced by an earlier split"));
        }
    }

    template <typename Vertices>
    index_t create_copy(index_t polygon, const Vertices& vertices) {
        // The vertices are passed as a span, so fixed triangles and grown vectors go through one
        // call.
        const auto created = builder_.create_polygon(
            absl::Span<const index_t>{vertices.data(), vertices.size()});
        // Copies the replaced polygon's attribute values onto the new one.
        mesh_.polygon_attribute_manager().assign_attribute_value(polygon,
                                                                 created);
        return created;
    }

    std::vector<index_t> replace_edge(const PolygonEdge& edge,
                                      index_t new_vertex) {
        const auto vertices = mesh_.polygon_vertices(edge.polygon_id);
        const auto size = vertices.size();
        const auto e = edge.edge_id;
        // x and y are the edge's ends in the polygon's order; the modulo wraps the last edge back
        // to vertex 0.
        const auto x = vertices[e];
        const auto y = vertices[(e + 1) % size];
        // Triangle (0, 1, 2) split on edge 1 with new vertex 4 gives x = 1, y = 2, z = 0, hence
        // (1, 4, 0) and (4, 2, 0), both keeping the original turning order.
        if (size == 3) {
            const auto z = vertices[(e + 2) % size];
            return {create_copy(edge.polygon_id,
                                std::array<index_t, 3>{x, new_vertex, z}),
                    create_copy(edge.polygon_id,
                                std::array<index_t, 3>{new_vertex, y, z})};
        }
        std::vector<index_t> grown(vertices.begin(), vertices.end());
        // Inserting after position e puts the vertex between x and y, and for the closing edge it
        // is appended. Quad (0, 1, 2, 3) split on edge 1 at vertex 5 becomes (0, 1, 5, 2, 3).
        grown.insert(grown.begin() + e + 1, new_vertex);
        return {create_copy(edge.polygon_id, grown)};
    }

    // Pairs every edge of the given polygons with the other active polygon
    // edge on its vertex pair, when there is exactly one; otherwise every
    // active edge on the pair goes to the border.
    void relink(const std::vector<index_t>& polygons) {
        std::vector<PolygonEdge> candidates;
        for (const auto polygon : polygons) {
            for (local_index_t e = 0; e < mesh_.nb_polygon_edges(polygon);
                 ++e) {
                const auto vertices = mesh_.polygon_edge_vertices({polygon, e});
                // Reused for each edge and cleared, so a degenerate edge leaves it empty.
                candidates.clear();
                // An edge whose two ends are the same vertex is not looked up and ends up on the
                // border.
                if (vertices[0] != vertices[1]) {
                    for (const auto& edge : mesh_.polygons_from_edge_vertices(
                             vertices[0], vertices[1])) {
                        if (is_active(edge.polygon_id)) {
                            candidates.push_back(edge);
                        }
                    }
                }
                // Both sides are written because the other edge may belong to an untouched
                // neighbour that still points at the replaced polygon.
                if (candidates.size() == 2) {
                    builder_.set_polygon_adjacent(candidates[0],
                                                  candidates[1].polygon_id);
                    builder_.set_polygon_adjacent(candidates[1],
                                                  candidates[0].polygon_id);
                    continue;
                }
                // With one candidate, or three or more, the visited edge and every active edge on
                // the pair become border edges, so no adjacency is set across a non-manifold pair.
                builder_.unset_polygon_adjacent({polygon, e});
                for (const auto& edge : candidates) {
                    builder_.unset_polygon_adjacent(edge);
                }
            }
        }
    }

    void deactivate(index_t polygon) {
        // Grows on demand, filling the new slots as active.
        if (inactive_.size() <= polygon) {
            inactive_.resize(polygon + 1, false);
        }
        inactive_[polygon] = true;
        ++nb_inactive_;
    }

    const SurfaceMesh<dimension>& mesh_;
    SurfaceMeshBuilder<dimension>& builder_;
    std::vector<bool> inactive_;
    index_t nb_inactive_{0};
};

template <index_t dimension>
SurfaceMeshModifier<dimension>::SurfaceMeshModifier(
    const SurfaceMesh<dimension>& mesh, SurfaceMeshBuilder<dimension>& builder)
    : impl_(std::make_unique<Impl>(mesh, builder)) {}

// Defined here, where Impl is complete, because std::unique_ptr<Impl> needs that for destruction;
// the constructor and defaulted move are placed here for the same reason.
template <index_t dimension>
SurfaceMeshModifier<dimension>::~SurfaceMeshModifier() = default;

template <index_t dimension>
SurfaceMeshModifier<dimension>::SurfaceMeshModifier(
    SurfaceMeshModifier&&) noexcept = default;

template <index_t dimension>
SplitPolygonEdgeInfo
SurfaceMeshModifier<dimension>::split_edge(const PolygonEdge& polygon_edge,
                                           const Point<dimension>& point) {
    return impl_->split_edge(polygon_edge, point);
}

template <index_t dimension>
SplitPolygonEdgeInfo SurfaceMeshModifier<dimension>::split_edge(
    const std::array<index_t, 2>& vertices, index_t new_vertex) {
    return impl_->split_edge(vertices, new_vertex);
}

template <index_t dimension>
SplitPolygonEdgeInfo
SurfaceMeshModifier<dimension>::split_polygon(index_t polygon,
                                              const Point<dimension>& point) {
    return impl_->split_polygon(polygon, point);
}

template <index_t dimension>
SplitPolygonEdgeInfo
SurfaceMeshModifier<dimension>::split_polygon(index_t polygon,
                                              index_t new_vertex) {
    return impl_->split_polygon(polygon, new_vertex);
}

template <index_t dimension>
bool SurfaceMeshModifier<dimension>::is_polygon_active(index_t polygon) const {
    return impl_->is_active(polygon);
}

template <index_t dimension>
bool SurfaceMeshModifier<dimension>::has_inactive_polygons() const {
    return impl_->has_inactive();
}

template <index_t dimension>
typename SurfaceMeshModifier<dimension>::CleanInfo
SurfaceMeshModifier<dimension>::clean() {
    return impl_->clean();
}

// Explicit instantiations give dimensions 2 and 3 their definitions from this file; no other
// dimension gets them.
template class SurfaceMeshModifier<2>;
template class SurfaceMeshModifier<3>;
} // namespace quarn
