/*
 * Checks and applies every change to the polyhedra of a SolidMesh by writing straight into its
 * flat arrays: vertices_ and vertex_starts_ for the vertices, layout_of_ for the facets,
 * adjacents_ and facet_starts_ for the adjacency slots, and polyhedra_around_ for the per-vertex
 * incidence. Creation validates everything before touching the solid, then appends one polyhedron
 * at the end. Vertex changes and deletions keep the optional edge and facet lists in step. They
 * first call remove_from_lists on the old polyhedra, then add_to_lists on the new ones, and
 * finally prune entries no polyhedron uses. Adjacency is one-sided per facet; it is set by hand or
 * recomputed all at once.
 */
#include <quarn/mesh/solid_mesh_builder.h>

#include <algorithm>

#include <quarn/basic/concat.h>
#include <quarn/basic/openquarn_exception.h>
#include <quarn/mesh/detail/solid_facet_matching.h>
#include <quarn/mesh/detail/solid_layouts.h>
#include <quarn/mesh/mesh_factory.h>
#include <quarn/mesh/solid_mesh.h>

namespace {
using quarn::index_t;
using quarn::local_index_t;

// Every input error here throws with kind INVALID_INPUT; being noreturn, callers need no code
// after the call.
[[noreturn]] void throw_invalid(std::string message) {
    throw quarn::OpenQuarnMeshException({}, quarn::ExceptionKind::INVALID_INPUT,
                                        std::move(message));
}

// Local indices are stored on one byte and NO_LID is reserved.
constexpr std::size_t MAX_LOCAL_COUNT = quarn::NO_LID;

// Enforces the facet rules: 4 to MAX_LOCAL_COUNT facets, each facet with at least 3 in-range local
// vertices and no repeats, and every local vertex used by some facet.
void check_facets(std::size_t nb_vertices,
                  const std::vector<std::vector<local_index_t>>& facets) {
    constexpr auto OPERATION = "[SolidMeshBuilder::create_polyhedron]";
    if (facets.size() < 4 || facets.size() > MAX_LOCAL_COUNT) {
        throw_invalid(quarn::concat(OPERATION, " A polyhedron has 4 to ",
                                    MAX_LOCAL_COUNT, " facets, got ",
                                    facets.size()));
    }
    // The last facet each local vertex was met in: linear in the facet
    // sizes, however large the facets.
    std::vector<std::size_t> last_facet(nb_vertices, facets.size());
    // last_facet starts at facets.size(), which no facet index reaches, so it also marks a local
    // vertex as never met.
    for (std::size_t facet = 0; facet < facets.size(); ++facet) {
        const auto& locals = facets[facet];
        if (locals.size() < 3) {
            throw_invalid(
                quarn::concat(OPERATION, " Facet ", facet,
                              " has fewer than 3 vertices: ", locals.size()));
        }
        for (std::size_t k = 0; k < locals.size(); ++k) {
            const unsigned local = locals[k];
            if (local >= nb_vertices) {
                throw_invalid(quarn::concat(
                    OPERATION, " Facet ", facet, " refers to local vertex ",
                    local, ", number of polyhedron vertices: ", nb_vertices));
            }
            // A repeat within one facet finds its own index already stored; with facet 2 = {0, 1,
            // 0}, the first 0 stores 2 and the third entry finds 2 and throws.
            if (last_facet[local] == facet) {
                throw_invalid(quarn::concat(OPERATION, " Facet ", facet,
                                            " repeats local vertex ", local));
            }
            last_facet[local] = facet;
        }
    }
    for (std::size_t local = 0; local < nb_vertices; ++local) {
        // The sentinel survived every facet, so no facet names this local vertex.
        if (last_facet[local] == facets.size()) {
            throw_invalid(quarn::concat(OPERATION,
                                        " No facet uses local vertex ", local));
        }
    }
}
} // namespace

namespace quarn {
// The factory picks the builder that matches the mesh's implementation.
template <index_t dimension>
std::unique_ptr<SolidMeshBuilder<dimension>>
SolidMeshBuilder<dimension>::create(SolidMesh<dimension>& mesh) {
    return MeshBuilderFactory::create_builder<SolidMeshBuilder>(mesh);
}

// Both base builders and solid_ refer to the same mesh, so vertex and point edits and polyhedron
// edits act on one object.
template <index_t dimension>
SolidMeshBuilder<dimension>::SolidMeshBuilder(SolidMesh<dimension>& mesh)
    : VertexSetBuilder(mesh), MeshPointsBuilder<dimension>(mesh, *this),
      solid_(mesh) {}

// The duplicate search looks only at earlier entries, which is quadratic but bounded by
// MAX_LOCAL_COUNT. With {3, 7, 3}, entry 2 finds 3 at position 0 and throws; range is checked
// first, so an out-of-range vertex reports that instead.
template <index_t dimension>
void SolidMeshBuilder<dimension>::check_polyhedron_vertices(
    absl::Span<const index_t> vertices, const char* operation) const {
    for (std::size_t k = 0; k < vertices.size(); ++k) {
        solid_.check_vertex(vertices[k], operation);
        if (std::find(vertices.begin(), vertices.begin() + k, vertices[k]) !=
            vertices.begin() + k) {
            throw_invalid(
                concat("[", operation, "] Vertex given twice: ", vertices[k]));
        }
    }
}

template <index_t dimension>
index_t SolidMeshBuilder<dimension>::create_polyhedron(
    absl::Span<const index_t> vertices,
    const std::vector<std::vector<local_index_t>>& facets) {
    // All checks run before append_polyhedron, so a throw leaves the solid unchanged.
    constexpr auto OPERATION = "SolidMeshBuilder::create_polyhedron";
    if (vertices.size() < 4 || vertices.size() > MAX_LOCAL_COUNT) {
        throw_invalid(concat("[", OPERATION, "] A polyhedron has 4 to ",
                             MAX_LOCAL_COUNT, " vertices, got ",
                             vertices.size()));
    }
    check_polyhedron_vertices(vertices, OPERATION);
    check_facets(vertices.size(), facets);
    // The facet lists are not stored per polyhedron; the polyhedron keeps only the index of a
    // layout looked up or added in layouts_ for this vertex count and these facets.
    return append_polyhedron(
        vertices, solid_.layouts_->find_or_add(
                      static_cast<index_t>(vertices.size()), facets));
}

template <index_t dimension>
index_t SolidMeshBuilder<dimension>::append_polyhedron(
    absl::Span<const index_t> vertices, index_t layout) {
    const auto polyhedron = solid_.nb_polyhedra();
    // Stopping at NO_ID - 1 keeps the new count, polyhedron + 1, below NO_ID, so NO_ID still marks
    // a border in adjacents_.
    if (polyhedron == NO_ID - 1) {
        throw_invalid(concat("[SolidMeshBuilder::create_polyhedron] Too many "
                             "polyhedra: ",
                             polyhedron));
    }
    // The layout's facet count fixes how many adjacency slots the new polyhedron gets.
    const auto nb_facets = (*solid_.layouts_)[layout].nb_facets();
    solid_.vertices_.insert(solid_.vertices_.end(), vertices.begin(),
                            vertices.end());
    // Pushed after the insertion, so vertex_starts_[p + 1] is the end of polyhedron p's range;
    // facet_starts_ follows the same rule.
    solid_.vertex_starts_.push_back(
        static_cast<index_t>(solid_.vertices_.size()));
    // New facets start on the border until an adjacency is set or computed.
    solid_.adjacents_.resize(solid_.adjacents_.size() + nb_facets, NO_ID);
    solid_.facet_starts_.push_back(
        static_cast<index_t>(solid_.adjacents_.size()));
    solid_.layout_of_.push_back(layout);
    // Polyhedra are appended with the largest index: the incidence lists
    // stay sorted.
    for (const auto vertex : vertices) {
        solid_.polyhedra_around_[vertex].push_back(polyhedron);
    }
    solid_.polyhedron_attributes_.resize(polyhedron + 1);
    // Called last, since it reads the polyhedron's vertices and layout, which must already be in
    // place.
    solid_.add_to_lists(polyhedron);
    return polyhedron;
}

template <index_t dimension>
void SolidMeshBuilder<dimension>::set_polyhedron_vertex(
    const PolyhedronVertex& polyhedron_vertex, index_t vertex) {
    constexpr auto OPERATION = "SolidMeshBuilder::set_polyhedron_vertex";
    solid_.check_polyhedron_vertex(polyhedron_vertex, OPERATION);
    solid_.check_vertex(vertex, OPERATION);
    const auto polyhedron = polyhedron_vertex.polyhedron_id;
    const auto slot =
        solid_.vertex_starts_[polyhedron] + polyhedron_vertex.vertex_id;
    const auto previous = solid_.vertices_[slot];
    // Rewriting the same vertex is a no-op, so it never trips the duplicate check below.
    if (previous == vertex) {
        return;
    }
    // Since previous differs from vertex, any match is another local vertex; accepting it would
    // break the distinct-vertices rule.
    if (const auto local = solid_.vertex_in_polyhedron(polyhedron, vertex)) {
        throw_invalid(concat(
            "[", OPERATION, "] Vertex ", vertex, " is already local vertex ",
            static_cast<unsigned>(*local), " of polyhedron ", polyhedron));
    }
    // The polyhedron's edges and facets are counted out under the old vertex before the write and
    // counted back under the new one. remove_unused_list_entries then drops entries whose count
    // fell to zero. Adjacency slots are left as they were.
    solid_.remove_from_lists(polyhedron);
    solid_.vertices_[slot] = vertex;
    auto& old_around = solid_.polyhedra_around_[previous];
    // previous belongs to this polyhedron, so find always hits; lower_bound below keeps the new
    // list sorted.
    old_around.erase(
        std::find(old_around.begin(), old_around.end(), polyhedron));
    auto& new_around = solid_.polyhedra_around_[vertex];
    new_around.insert(
        std::lower_bound(new_around.begin(), new_around.end(), polyhedron),
        polyhedron);
    solid_.add_to_lists(polyhedron);
    solid_.remove_unused_list_entries();
}

// Sets only this facet's slot; the adjacent polyhedron's matching facet is left alone, which makes
// the adjacency one-sided.
template <index_t dimension>
void SolidMeshBuilder<dimension>::set_polyhedron_adjacent(
    const PolyhedronFacet& facet, index_t adjacent) {
    constexpr auto OPERATION = "SolidMeshBuilder::set_polyhedron_adjacent";
    solid_.check_polyhedron_facet(facet, OPERATION);
    solid_.check_polyhedron(adjacent, OPERATION);
    const auto vertices = solid_.polyhedron_facet_vertices(facet);
    // find_facet skips `facet` itself, so a polyhedron made adjacent to itself must hold a second
    // facet with the same vertex set.
    if (!solid_.find_facet(adjacent, vertices, facet)) {
        throw_invalid(concat("[", OPERATION, "] Polyhedron ", adjacent,
                             " has no facet with the vertices of facet ",
                             static_cast<unsigned>(facet.facet_id),
                             " of polyhedron ", facet.polyhedron_id));
    }
    solid_.adjacents_[solid_.facet_slot(facet)] = adjacent;
}

template <index_t dimension>
void SolidMeshBuilder<dimension>::unset_polyhedron_adjacent(
    const PolyhedronFacet& facet) {
    solid_.check_polyhedron_facet(
        facet, "SolidMeshBuilder::unset_polyhedron_adjacent");
    // Only this side goes back to the border; the other polyhedron's slot keeps its value.
    solid_.adjacents_[solid_.facet_slot(facet)] = NO_ID;
}

template <index_t dimension>
void SolidMeshBuilder<dimension>::compute_polyhedron_adjacencies() {
    // The whole adjacents_ array is replaced, discarding any adjacency set by hand.
    solid_.adjacents_ = detail::match_polyhedron_facets(
        {solid_.vertices_, solid_.vertex_starts_, solid_.facet_starts_,
         solid_.layout_of_, *solid_.layouts_, solid_.nb_vertices()});
}

template <index_t dimension>
std::vector<index_t> SolidMeshBuilder<dimension>::delete_polyhedra(
    const std::vector<bool>& to_delete) {
    const auto nb_polyhedra = solid_.nb_polyhedra();
    // Exactly one flag is needed per polyhedron.
    if (to_delete.size() != nb_polyhedra) {
        throw_invalid(concat("[SolidMeshBuilder::delete_polyhedra] ",
                             to_delete.size(), " flags given for ",
                             nb_polyhedra, " polyhedra"));
    }
    for (index_t polyhedron = 0; polyhedron < nb_polyhedra; ++polyhedron) {
        if (to_delete[polyhedron]) {
            // The lists are updated while old indices and vertices are still readable, before
            // compaction.
            solid_.remove_from_lists(polyhedron);
        }
    }
    // old2new gives each kept polyhedron its new index and NO_ID for a deleted one; the code below
    // relies on both.
    auto old2new = solid_.polyhedron_attributes_.delete_elements(to_delete);
    // Compaction in place: a kept polyhedron never moves to a later
    // position, and each range is read before anything is written over it.
    auto& vertices = solid_.vertices_;
    auto& adjacents = solid_.adjacents_;
    index_t kept = 0;
    index_t vertex_end = 0;
    index_t facet_end = 0;
    index_t vertex_begin = 0;
    index_t facet_begin = 0;
    // Example with 4, 4 and 5 vertices and polyhedron 1 deleted: vertex_starts_ {0, 4, 8, 13}
    // becomes {0, 4, 9}. The ends are read at the loop top because vertex_starts_[kept] may
    // overwrite vertex_starts_[old + 1].
    for (index_t old = 0; old < nb_polyhedra; ++old) {
        const auto old_vertex_end = solid_.vertex_starts_[old + 1];
        const auto old_facet_end = solid_.facet_starts_[old + 1];
        if (!to_delete[old]) {
            for (auto k = vertex_begin; k < old_vertex_end; ++k) {
                vertices[vertex_end++] = vertices[k];
            }
            for (auto k = facet_begin; k < old_facet_end; ++k) {
                const auto adjacent = adjacents[k];
                // A facet facing a deleted polyhedron becomes a border facet.
                adjacents[facet_end++] =
                    adjacent == NO_ID ? NO_ID : old2new[adjacent];
            }
            solid_.layout_of_[kept] = solid_.layout_of_[old];
            ++kept;
            solid_.vertex_starts_[kept] = vertex_end;
            solid_.facet_starts_[kept] = facet_end;
        }
        vertex_begin = old_vertex_end;
        facet_begin = old_facet_end;
    }
    vertices.resize(vertex_end);
    adjacents.resize(facet_end);
    solid_.layout_of_.resize(kept);
    solid_.vertex_starts_.resize(kept + 1);
    solid_.facet_starts_.resize(kept + 1);
    // Deleted entries are removed, then the rest are renumbered. Compaction keeps kept polyhedra
    // in their old order, so each list stays sorted.
    for (auto& around : solid_.polyhedra_around_) {
        around.erase(std::remove_if(around.begin(), around.end(),
                                    [&old2new](index_t polyhedron) {
                                        return old2new[polyhedron] == NO_ID;
                                    }),
                     around.end());
        for (auto& polyhedron : around) {
            polyhedron = old2new[polyhedron];
        }
    }
    solid_.remove_unused_list_entries();
    return old2new;
}

// Only checks that the local vertex already is `vertex`, throwing otherwise. The mesh itself is
// never changed, since polyhedra_around_ already records the tie.
template <index_t dimension>
void SolidMeshBuilder<dimension>::associate_polyhedron_vertex_to_vertex(
    const PolyhedronVertex& polyhedron_vertex, index_t vertex) {
    constexpr auto OPERATION =
        "SolidMeshBuilder::associate_polyhedron_vertex_to_vertex";
    solid_.check_vertex(vertex, OPERATION);
    solid_.check_polyhedron_vertex(polyhedron_vertex, OPERATION);
    const auto actual = solid_.vertices_of(
        polyhedron_vertex.polyhedron_id)[polyhedron_vertex.vertex_id];
    if (actual != vertex) {
        throw_invalid(concat("[", OPERATION, "] Local vertex ",
                             static_cast<unsigned>(polyhedron_vertex.vertex_id),
                             " of polyhedron ", polyhedron_vertex.polyhedron_id,
                             " is vertex ", actual, ", not ", vertex));
    }
}

// Dimension 3 is the only instantiation, matching the static_assert in SolidMesh.
template class SolidMeshBuilder<3>;
} // namespace quarn
