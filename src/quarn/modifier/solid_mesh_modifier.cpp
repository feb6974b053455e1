/*
 * Splits solid mesh edges and facets without renumbering. Each active polyhedron holding the split
 * element is replaced: a tetrahedron is cut into pieces, while any other polyhedron gets one copy
 * with the new vertex inserted. The old polyhedron is marked inactive. After all copies exist,
 * relink rebuilds their adjacency by matching facet vertex sets. The mesh's edge and facet lists
 * are then searched to pair each piece with the element it came from. clean() deletes the inactive
 * polyhedra and reads back the new edge and facet numbering by vertex lookup. The inactive mask
 * and its count link the splits to clean().
 */
#include <quarn/modifier/solid_mesh_modifier.h>

#include <algorithm>
#include <numeric>

#include <absl/container/inlined_vector.h>

#include <quarn/basic/concat.h>
#include <quarn/basic/openquarn_exception.h>
#include <quarn/mesh/solid_edges.h>
#include <quarn/mesh/solid_facets.h>
#include <quarn/mesh/solid_mesh.h>
#include <quarn/mesh/solid_mesh_builder.h>
#include <quarn/modifier/detail/interpolated_vertex.h>

namespace {
using quarn::index_t;
using quarn::local_index_t;
using Facets = std::vector<std::vector<local_index_t>>;

// A facet's vertex set, kept inline: facets are compared in hot loops.
using SortedVertices = absl::InlinedVector<index_t, 8>;

// This gives an order-free key, so a facet matches whatever its start and orientation; {5, 2, 9}
// and {9, 5, 2} both give {2, 5, 9}.
template <typename Container>
SortedVertices sorted(const Container& values) {
    SortedVertices result(values.begin(), values.end());
    std::sort(result.begin(), result.end());
    return result;
}

// Position of `value` in `values`, which holds it.
template <typename Container>
local_index_t position(const Container& values, index_t value) {
    // If the value were missing, the result would be values.size().
    return static_cast<local_index_t>(
        std::find(values.begin(), values.end(), value) - values.begin());
}

// Tells whether local vertices `x` and `y` follow each other in `facet`.
bool are_consecutive(const std::vector<local_index_t>& facet, local_index_t x,
                     local_index_t y) {
    // The pairs wrap around, so the last and first vertices are consecutive; facet {0, 2, 3} has
    // (0, 2), (2, 3) and (3, 0).
    for (std::size_t k = 0; k < facet.size(); ++k) {
        const auto a = facet[k];
        const auto b = facet[(k + 1) % facet.size()];
        if ((a == x && b == y) || (a == y && b == x)) {
            return true;
        }
    }
    return false;
}

void add_unique(std::vector<std::pair<index_t, index_t>>& pairs,
                std::pair<index_t, index_t> pair) {
    // The linear search keeps each (piece, old) pair once, even when two polyhedra report the same
    // facet.
    if (std::find(pairs.begin(), pairs.end(), pair) == pairs.end()) {
        pairs.push_back(pair);
    }
}
} // namespace

namespace quarn {
template <index_t dimension>
class SolidMeshModifier<dimension>::Impl {
public:
    Impl(const SolidMesh<dimension>& mesh, SolidMeshBuilder<dimension>& builder)
        : mesh_(mesh), builder_(builder) {}

    // The edge list maps the edge index to its vertices, so it must be enabled. The call throws
    // when no active polyhedron holds the edge, for example when all of them were already split.
    SplitSolidInfo split_edge(index_t edge, const Point<dimension>& point) {
        if (!mesh_.are_edges_enabled()) {
            throw OpenQuarnMeshException(
                {}, ExceptionKind::INVALID_INPUT,
                "[SolidMeshModifier::split_edge] The edge list is not "
                "enabled");
        }
        const auto vertices = mesh_.edges().edge_vertices(edge);
        const auto info =
            split_edge(vertices, detail::create_interpolated_vertex(
                                     mesh_, builder_, vertices, point));
        if (info.polyhedra.empty()) {
            throw OpenQuarnMeshException(
                {}, ExceptionKind::INVALID_INPUT,
                concat("[SolidMeshModifier::split_edge] Edge ", edge,
                       " is on no active polyhedron"));
        }
        return info;
    }

    // Only polyhedra that hold both ends, with the ends consecutive in some facet, are split. Two
    // vertices on a facet diagonal are not an edge. The edge and facet pieces are reported after
    // relink, once every piece exists.
    SplitSolidInfo split_edge(const std::array<index_t, 2>& vertices,
                              index_t new_vertex) {
        mesh_.check_vertex(new_vertex, "SolidMeshModifier::split_edge");
        const auto [a, b] = vertices;
        SplitSolidInfo info;
        info.new_vertex = new_vertex;
        std::vector<index_t> created;
        std::vector<std::vector<index_t>> old_facets;
        for (const auto& around : mesh_.polyhedra_around_vertex(a)) {
            const auto polyhedron = around.polyhedron_id;
            if (!is_active(polyhedron)) {
                continue;
            }
            const auto polyhedron_vertices =
                mesh_.polyhedron_vertices(polyhedron);
            const auto local_b = mesh_.vertex_in_polyhedron(polyhedron, b);
            if (!local_b) {
                continue;
            }
            const auto local_a = around.vertex_id;
            auto facets = local_facets(polyhedron);
            bool is_edge = false;
            // Each facet with the edge is recorded by its global vertices before its polyhedron is
            // replaced, so its pieces can be found later.
            for (local_index_t f = 0; f < facets.size(); ++f) {
                if (are_consecutive(facets[f], local_a, *local_b)) {
                    is_edge = true;
                    const auto facet_vertices =
                        mesh_.polyhedron_facet_vertices({polyhedron, f});
                    old_facets.emplace_back(facet_vertices.begin(),
                                            facet_vertices.end());
                }
            }
            if (!is_edge) {
                continue;
            }
            std::vector<index_t> replaced(polyhedron_vertices.begin(),
                                          polyhedron_vertices.end());
            // A tetrahedron (a, b, c, d) split on a-b gives (a, new, c, d) and (new, b, c, d).
            // Replacing a vertex in place keeps the local facets valid.
            if (is_tetrahedron(polyhedron)) {
                for (const auto local : {*local_b, local_a}) {
                    auto piece = replaced;
                    piece[local] = new_vertex;
                    created.push_back(create_copy(polyhedron, piece, facets));
                    info.polyhedra.emplace_back(polyhedron, created.back());
                }
            } else {
                // The new vertex is appended as the last local vertex, so its local index is the
                // old vertex count.
                const auto added = static_cast<local_index_t>(replaced.size());
                replaced.push_back(new_vertex);
                for (auto& facet : facets) {
                    insert_between(facet, local_a, *local_b, added);
                }
                created.push_back(create_copy(polyhedron, replaced, facets));
                info.polyhedra.emplace_back(polyhedron, created.back());
            }
            deactivate(polyhedron);
        }
        // Relinking waits until every affected polyhedron has its pieces, so pieces from
        // neighbouring polyhedra can find each other.
        relink(created);
        report_edge_pieces(vertices, new_vertex, info);
        report_facet_pieces_of_edge(old_facets, vertices, new_vertex, info);
        return info;
    }

    // The facet list maps the facet index to its vertices, so it must be enabled. The call throws
    // when no active polyhedron holds the facet.
    SplitSolidInfo split_facet(index_t facet, const Point<dimension>& point) {
        if (!mesh_.are_facets_enabled()) {
            throw OpenQuarnMeshException(
                {}, ExceptionKind::INVALID_INPUT,
                "[SolidMeshModifier::split_facet] The facet list is not "
                "enabled");
        }
        const auto vertices = mesh_.facets().facet_vertices(facet);
        const auto info = split_facet(
            absl::Span<const index_t>{vertices.data(), vertices.size()},
            detail::create_interpolated_vertex(mesh_, builder_, vertices,
                                               point));
        if (info.polyhedra.empty()) {
            throw OpenQuarnMeshException(
                {}, ExceptionKind::INVALID_INPUT,
                concat("[SolidMeshModifier::split_facet] Facet ", facet,
                       " is on no active polyhedron"));
        }
        return info;
    }

    SplitSolidInfo split_facet(absl::Span<const index_t> vertices,
                               index_t new_vertex) {
        mesh_.check_vertex(new_vertex, "SolidMeshModifier::split_facet");
        SplitSolidInfo info;
        info.new_vertex = new_vertex;
        // With fewer than 3 vertices no polyhedron is touched, and the info holds only the new
        // vertex.
        if (vertices.size() < 3) {
            return info;
        }
        const auto key = sorted(vertices);
        std::vector<index_t> created;
        std::vector<index_t> ordered;
        for (const auto& around : mesh_.polyhedra_around_vertex(vertices[0])) {
            const auto polyhedron = around.polyhedron_id;
            if (!is_active(polyhedron)) {
                continue;
            }
            const auto local_facet = find_facet(polyhedron, key);
            if (!local_facet) {
                continue;
            }
            auto facets = local_facets(polyhedron);
            // This is a copy, because facets.erase below would invalidate a reference into
            // `facets`.
            const auto facet = facets[*local_facet];
            // The first matching polyhedron fixes the facet's vertex order. That order is used
            // later to name the pieces.
            if (ordered.empty()) {
                const auto facet_vertices =
                    mesh_.polyhedron_facet_vertices({polyhedron, *local_facet});
                ordered.assign(facet_vertices.begin(), facet_vertices.end());
            }
            const auto polyhedron_vertices =
                mesh_.polyhedron_vertices(polyhedron);
            std::vector<index_t> replaced(polyhedron_vertices.begin(),
                                          polyhedron_vertices.end());
            // Facet (b, c, d) of tetrahedron (a, b, c, d) gives (a, new, c, d), (a, b, new, d) and
            // (a, b, c, new): one piece per facet vertex.
            if (is_tetrahedron(polyhedron)) {
                for (const auto local : facet) {
                    auto piece = replaced;
                    piece[local] = new_vertex;
                    created.push_back(create_copy(polyhedron, piece, facets));
                    info.polyhedra.emplace_back(polyhedron, created.back());
                }
            } else {
                // The split facet is replaced by a fan of triangles (k, k+1, new), so a quadrangle
                // becomes 4 triangles in a single copy.
                const auto added = static_cast<local_index_t>(replaced.size());
                replaced.push_back(new_vertex);
                facets.erase(facets.begin() + *local_facet);
                for (std::size_t k = 0; k < facet.size(); ++k) {
                    facets.push_back(
                        {facet[k], facet[(k + 1) % facet.size()], added});
                }
                created.push_back(create_copy(polyhedron, replaced, facets));
                info.polyhedra.emplace_back(polyhedron, created.back());
            }
            deactivate(polyhedron);
        }
        relink(created);
        // A piece is reported only while the old facet is still found in the list, and only for
        // the fan triangles that the list holds.
        if (mesh_.are_facets_enabled() && !ordered.empty()) {
            const auto old = mesh_.facets().facet_from_vertices(ordered);
            for (std::size_t k = 0; old && k < ordered.size(); ++k) {
                const std::array<index_t, 3> piece{
                    ordered[k], ordered[(k + 1) % ordered.size()], new_vertex};
                if (const auto found =
                        mesh_.facets().facet_from_vertices(piece)) {
                    add_unique(info.facets, {*found, *old});
                }
            }
        }
        return info;
    }

    // Polyhedra past the mask's end, such as new copies, have never been deactivated.
    bool is_active(index_t polyhedron) const {
        return polyhedron >= inactive_.size() || !inactive_[polyhedron];
    }

    bool has_inactive() const { return nb_inactive_ != 0; }

    CleanInfo clean() {
        CleanInfo info;
        info.vertices.resize(mesh_.nb_vertices());
        std::iota(info.vertices.begin(), info.vertices.end(), index_t{0});
        // Edge and facet vertex sets are captured before deletion. The lists renumber when
        // polyhedra are deleted, and each old element is then looked up again, giving NO_ID when
        // it is gone.
        std::vector<std::array<index_t, 2>> old_edges;
        if (mesh_.are_edges_enabled()) {
            const auto& edges = mesh_.edges();
            for (index_t e = 0; e < edges.nb_edges(); ++e) {
                old_edges.push_back(edges.edge_vertices(e));
            }
        }
        std::vector<PolyhedronFacetVertices> old_facets;
        if (mesh_.are_facets_enabled()) {
            const auto& facets = mesh_.facets();
            for (index_t f = 0; f < facets.nb_facets(); ++f) {
                old_facets.push_back(facets.facet_vertices(f));
            }
        }
        // Padding gives one flag per polyhedron, including copies created after the last
        // deactivation.
        inactive_.resize(mesh_.nb_polyhedra(), false);
        info.polyhedra = builder_.delete_polyhedra(inactive_);
        inactive_.clear();
        nb_inactive_ = 0;
        // The lists compact themselves; read their new numbering back.
        for (const auto& edge : old_edges) {
            info.edges.push_back(
                mesh_.edges().edge_from_vertices(edge).value_or(NO_ID));
        }
        for (const auto& facet : old_facets) {
            info.facets.push_back(
                mesh_.facets()
                    .facet_from_vertices(
                        absl::Span<const index_t>{facet.data(), facet.size()})
                    .value_or(NO_ID));
        }
        return info;
    }

private:
    // A polyhedron counts as a tetrahedron only when it has 4 vertices, 4 facets and 3 vertices on
    // every facet.
    bool is_tetrahedron(index_t polyhedron) const {
        if (mesh_.nb_polyhedron_vertices(polyhedron) != 4 ||
            mesh_.nb_polyhedron_facets(polyhedron) != 4) {
            return false;
        }
        for (local_index_t f = 0; f < 4; ++f) {
            if (mesh_.nb_polyhedron_facet_vertices({polyhedron, f}) != 3) {
                return false;
            }
        }
        return true;
    }

    // The facets are given in local vertex indices, so they stay valid for a copy that reuses or
    // extends the polyhedron's vertex list.
    Facets local_facets(index_t polyhedron) const {
        Facets facets;
        for (local_index_t f = 0; f < mesh_.nb_polyhedron_facets(polyhedron);
             ++f) {
            facets.push_back(
                mesh_.polyhedron_facet_local_vertices({polyhedron, f}));
        }
        return facets;
    }

    // The new vertex goes between x and y in cyclic order. In {0, 1, 2} with x = 2 and y = 0, the
    // pair is found at the wrap, and the result is {0, 1, 2, 3}. Facets without the pair are left
    // unchanged.
    static void insert_between(std::vector<local_index_t>& facet,
                               local_index_t x, local_index_t y,
                               local_index_t added) {
        for (std::size_t k = 0; k < facet.size(); ++k) {
            const auto a = facet[k];
            const auto b = facet[(k + 1) % facet.size()];
            if ((a == x && b == y) || (a == y && b == x)) {
                facet.insert(facet.begin() + k + 1, added);
                return;
            }
        }
    }

    // Facets are compared by size first as a cheap filter, and the first facet with the same
    // vertex set is returned.
    std::optional<local_index_t> find_facet(index_t polyhedron,
                                            const SortedVertices& key) const {
        for (local_index_t f = 0; f < mesh_.nb_polyhedron_facets(polyhedron);
             ++f) {
            if (mesh_.nb_polyhedron_facet_vertices({polyhedron, f}) ==
                    key.size() &&
                sorted(mesh_.polyhedron_facet_vertices({polyhedron, f})) ==
                    key) {
                return f;
            }
        }
        return std::nullopt;
    }

    // Tells whether `polyhedron` has every vertex of `vertices`: a cheap
    // filter before comparing facets.
    bool holds_all(index_t polyhedron, const SortedVertices& vertices) const {
        for (const auto vertex : vertices) {
            if (!mesh_.vertex_in_polyhedron(polyhedron, vertex)) {
                return false;
            }
        }
        return true;
    }

    // The new polyhedron takes the attribute values of the one it replaces.
    index_t create_copy(index_t polyhedron,
                        const std::vector<index_t>& vertices,
                        const Facets& facets) {
        const auto created = builder_.create_polyhedron(vertices, facets);
        mesh_.polyhedron_attribute_manager().assign_attribute_value(polyhedron,
                                                                    created);
        return created;
    }

    // Pairs every facet of the given polyhedra with the other active facet
    // on its vertex set, when there is exactly one; otherwise every active
    // facet on the set goes to the border.
    void relink(const std::vector<index_t>& polyhedra) {
        std::vector<PolyhedronFacet> candidates;
        for (const auto polyhedron : polyhedra) {
            for (local_index_t f = 0;
                 f < mesh_.nb_polyhedron_facets(polyhedron); ++f) {
                const auto vertices =
                    mesh_.polyhedron_facet_vertices({polyhedron, f});
                const auto key = sorted(vertices);
                candidates.clear();
                // Any polyhedron holding the facet also holds its first vertex, so searching
                // around that vertex is enough.
                for (const auto& around :
                     mesh_.polyhedra_around_vertex(vertices[0])) {
                    const auto other = around.polyhedron_id;
                    if (!is_active(other) || !holds_all(other, key)) {
                        continue;
                    }
                    if (const auto facet = find_facet(other, key)) {
                        candidates.emplace_back(other, *facet);
                    }
                }
                // The facet's own polyhedron is among the candidates, so two means exactly one
                // neighbour. With one (a border) or more than two, every candidate facet is left
                // without adjacency.
                if (candidates.size() == 2) {
                    builder_.set_polyhedron_adjacent(
                        candidates[0], candidates[1].polyhedron_id);
                    builder_.set_polyhedron_adjacent(
                        candidates[1], candidates[0].polyhedron_id);
                    continue;
                }
                builder_.unset_polyhedron_adjacent({polyhedron, f});
                for (const auto& facet : candidates) {
                    builder_.unset_polyhedron_adjacent(facet);
                }
            }
        }
    }

    // The pieces of the old edge are (end, new vertex). Nothing is reported when the edge list is
    // off, the edge is gone, or no polyhedron was split.
    void report_edge_pieces(const std::array<index_t, 2>& vertices,
                            index_t new_vertex, SplitSolidInfo& info) const {
        if (!mesh_.are_edges_enabled() || info.polyhedra.empty()) {
            return;
        }
        const auto& edges = mesh_.edges();
        const auto old = edges.edge_from_vertices(vertices);
        if (!old) {
            return;
        }
        for (const auto end : vertices) {
            if (const auto piece =
                    edges.edge_from_vertices({end, new_vertex})) {
                add_unique(info.edges, {*piece, *old});
            }
        }
    }

    void report_facet_pieces_of_edge(
        const std::vector<std::vector<index_t>>& old_facets,
        const std::array<index_t, 2>& vertices, index_t new_vertex,
        SplitSolidInfo& info) const {
        if (!mesh_.are_facets_enabled()) {
            return;
        }
        const auto& facets = mesh_.facets();
        for (const auto& facet : old_facets) {
            const auto old = facets.facet_from_vertices(facet);
            if (!old) {
                continue;
            }
            std::vector<std::vector<index_t>> pieces;
            // A triangle facet gives two pieces, each with one end replaced by the new vertex.
            if (facet.size() == 3) {
                for (const auto end : vertices) {
                    auto piece = facet;
                    piece[position(piece, end)] = new_vertex;
                    pieces.push_back(piece);
                }
            } else {
                auto piece = facet;
                const auto a = position(piece, vertices[0]);
                const auto b = position(piece, vertices[1]);
                // The new vertex goes after whichever end comes first in cyclic order. In (p, q,
                // r, s), edge (q, r) gives (p, q, new, r, s), and edge (s, p) gives (p, q, r, s,
                // new).
                const auto after = (a + 1) % piece.size() == b ? a : b;
                piece.insert(piece.begin() + after + 1, new_vertex);
                pieces.push_back(piece);
            }
            for (const auto& piece : pieces) {
                if (const auto found = facets.facet_from_vertices(piece)) {
                    add_unique(info.facets, {*found, *old});
                }
            }
        }
    }

    // Callers skip inactive polyhedra, so each polyhedron is deactivated and counted once.
    void deactivate(index_t polyhedron) {
        if (inactive_.size() <= polyhedron) {
            inactive_.resize(polyhedron + 1, false);
        }
        inactive_[polyhedron] = true;
        ++nb_inactive_;
    }

    const SolidMesh<dimension>& mesh_;
    SolidMeshBuilder<dimension>& builder_;
    std::vector<bool> inactive_;
    index_t nb_inactive_{0};
};

template <index_t dimension>
SolidMeshModifier<dimension>::SolidMeshModifier(
    const SolidMesh<dimension>& mesh, SolidMeshBuilder<dimension>& builder)
    : impl_(std::make_unique<Impl>(mesh, builder)) {}

template <index_t dimension>
SolidMeshModifier<dimension>::~SolidMeshModifier() = default;

template <index_t dimension>
SolidMeshModifier<dimension>::SolidMeshModifier(SolidMeshModifier&&) noexcept =
    default;

template <index_t dimension>
SplitSolidInfo
SolidMeshModifier<dimension>::split_edge(index_t edge,
                                         const Point<dimension>& point) {
    return impl_->split_edge(edge, point);
}

template <index_t dimension>
SplitSolidInfo
SolidMeshModifier<dimension>::split_edge(const std::array<index_t, 2>& vertices,
                                         index_t new_vertex) {
    return impl_->split_edge(vertices, new_vertex);
}

template <index_t dimension>
SplitSolidInfo
SolidMeshModifier<dimension>::split_facet(index_t facet,
                                          const Point<dimension>& point) {
    return impl_->split_facet(facet, point);
}

template <index_t dimension>
SplitSolidInfo
SolidMeshModifier<dimension>::split_facet(absl::Span<const index_t> vertices,
                                          index_t new_vertex) {
    return impl_->split_facet(vertices, new_vertex);
}

template <index_t dimension>
bool SolidMeshModifier<dimension>::is_polyhedron_active(
    index_t polyhedron) const {
    return impl_->is_active(polyhedron);
}

template <index_t dimension>
bool SolidMeshModifier<dimension>::has_inactive_polyhedra() const {
    return impl_->has_inactive();
}

template <index_t dimension>
typename SolidMeshModifier<dimension>::CleanInfo
SolidMeshModifier<dimension>::clean() {
    return impl_->clean();
}

// Only the 3D version is instantiated, so only SolidMeshModifier<3> is available to other code.
template class SolidMeshModifier<3>;
} // namespace quarn
