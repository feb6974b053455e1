/*
 * Converts a 3D solid of arbitrary polyhedra into a tetrahedral solid, or returns nullopt when
 * some polyhedron cannot be split. A solid that already is tetrahedral is simply cloned. Otherwise
 * Conversion::run decides every split first, then builds the copy with the same vertices:
 * tetrahedron p stands for polyhedron p, and the further tetrahedra follow after all of them.
 * Adjacency is rebuilt through a map from sorted triangles to tetrahedron facets, and polyhedron,
 * edge and facet attributes are carried by matching copy elements through their vertices. Facets
 * are always triangulated by fan_from_smallest, so both polyhedra on a facet, and the facet list,
 * agree on its triangles.
 */
#include <quarn/mesh/tetrahedral_solid_conversion.h>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include <absl/container/flat_hash_map.h>
#include <absl/container/inlined_vector.h>

#include <quarn/basic/concat.h>
#include <quarn/basic/logger.h>
#include <quarn/basic/openquarn_exception.h>
#include <quarn/basic/uuid.h>
#include <quarn/geometry/predicates.h>
#include <quarn/mesh/detail/mesh_conversions_attributes.h>
#include <quarn/mesh/solid_edges.h>
#include <quarn/mesh/solid_facets.h>
#include <quarn/mesh/tetrahedral_solid.h>
#include <quarn/mesh/tetrahedral_solid_builder.h>

namespace {
using quarn::index_t;
using quarn::local_index_t;
using quarn::NO_ID;
using quarn::PolyhedronFacet;
using Triangle = std::array<index_t, 3>;
using Triangles = absl::InlinedVector<Triangle, 2>;
using Tetrahedron = std::array<index_t, 4>;

constexpr auto OPERATION = "convert_solid_mesh_into_tetrahedral_solid";

// Returns the triangles of a facet given by its vertices in order: a fan
// from its smallest vertex, the same for either orientation of the facet.
Triangles fan_from_smallest(absl::Span<const index_t> vertices) {
    const auto size = vertices.size();
    const auto start = static_cast<std::size_t>(
        std::min_element(vertices.begin(), vertices.end()) - vertices.begin());
    Triangles triangles;
    for (std::size_t k = 1; k + 1 < size; ++k) {
        triangles.push_back({vertices[start], vertices[(start + k) % size],
                             vertices[(start + k + 1) % size]});
    }
    return triangles;
}

// Key of sides_: with the vertices sorted, a triangle is found from either tetrahedron whatever
// its vertex order.
Triangle sorted(Triangle triangle) {
    std::sort(triangle.begin(), triangle.end());
    return triangle;
}

// Only such polyhedra are kept whole and copied through
// TetrahedralSolidBuilder::create_polyhedron; every other one is split.
bool is_tetrahedron(const quarn::SolidMesh<3>& solid, index_t polyhedron) {
    if (solid.nb_polyhedron_vertices(polyhedron) != 4 ||
        solid.nb_polyhedron_facets(polyhedron) != 4) {
        return false;
    }
    for (local_index_t facet = 0; facet < 4; ++facet) {
        if (solid.nb_polyhedron_facet_vertices({polyhedron, facet}) != 3) {
            return false;
        }
    }
    return true;
}

class Conversion {
public:
    explicit Conversion(const quarn::SolidMesh<3>& solid)
        : solid_(solid), kept_(solid.nb_polyhedra(), false),
          firsts_(solid.nb_polyhedra()) {}

    // Order matters here. Every split is decided before the copy exists, tetrahedra are created
    // before adjacencies, and attributes are carried last because they are matched on the finished
    // copy.
    std::optional<std::unique_ptr<quarn::TetrahedralSolid<3>>> run() {
        if (!split_polyhedra()) {
            return std::nullopt;
        }
        copy_ = quarn::TetrahedralSolid<3>::create();
        builder_ = quarn::TetrahedralSolidBuilder<3>::create(*copy_);
        if (const auto name = solid_.name()) {
            builder_->set_name(*name);
        }
        builder_->create_vertices(solid_.nb_vertices());
        for (index_t vertex = 0; vertex < solid_.nb_vertices(); ++vertex) {
            builder_->set_point(vertex, solid_.point(vertex));
        }
        // The copy's vertices are numbered as the solid's, so vertex attributes are copied without
        // renumbering.
        copy_->vertex_attribute_manager().copy(
            solid_.vertex_attribute_manager());
        create_tetrahedra();
        if (!set_adjacencies()) {
            return std::nullopt;
        }
        // Each extra tetrahedron is paired with its source polyhedron's index. That index is also
        // the copy index of the polyhedron's first tetrahedron, because tetrahedron p stands for
        // polyhedron p.
        std::vector<std::pair<index_t, index_t>> copies;
        for (index_t extra = 0; extra < extra_sources_.size(); ++extra) {
            copies.emplace_back(extra_sources_[extra],
                                solid_.nb_polyhedra() + extra);
        }
        quarn::detail::carry_attributes(
            solid_.polyhedron_attribute_manager(),
            copy_->polyhedron_attribute_manager(),
            quarn::detail::same_numbering(solid_.nb_polyhedra()), copies);
        carry_edges();
        carry_facets();
        return std::move(copy_);
    }

private:
    // Decides the tetrahedra: the first of polyhedron p is tetrahedron p,
    // the others follow all polyhedra in polyhedron order.
    bool split_polyhedra() {
        for (index_t polyhedron = 0; polyhedron < solid_.nb_polyhedra();
             ++polyhedron) {
            if (is_tetrahedron(solid_, polyhedron)) {
                kept_[polyhedron] = true;
                continue;
            }
            // A single refused polyhedron aborts the whole conversion.
            const auto cone = cone_tetrahedra(polyhedron);
            if (cone.empty()) {
                quarn::Logger::log_debug(
                    "[", OPERATION, "] Polyhedron ", polyhedron,
                    " cannot be split from its smallest vertex: no copy");
                return false;
            }
            // The first cone tetrahedron takes the polyhedron's own index and the rest go to
            // extras_. extra_sources_ gets one entry per extra, so the two vectors stay aligned.
            firsts_[polyhedron] = cone.front();
            extras_.insert(extras_.end(), cone.begin() + 1, cone.end());
            extra_sources_.insert(extra_sources_.end(), cone.size() - 1,
                                  polyhedron);
        }
        return true;
    }

    // Returns the tetrahedra joining the smallest vertex of `polyhedron`
    // to the fan triangles of the facets without it, oriented to a
    // positive volume; empty when their volumes are not all of one sign.
    std::vector<Tetrahedron> cone_tetrahedra(index_t polyhedron) const {
        // The apex is the smallest vertex index, the same rule fan_from_smallest uses. Facets
        // through the apex give no tetrahedron; their triangles must appear as faces of the other
        // facets' cones, which set_adjacencies checks.
        const auto vertices = solid_.polyhedron_vertices(polyhedron);
        const auto apex = *std::min_element(vertices.begin(), vertices.end());
        std::vector<Tetrahedron> tetrahedra;
        // All signs must equal the first one, positive or negative, so a polyhedron whose facets
        // all turn inwards still splits. A negative sign swaps two vertices to give a positive
        // tetrahedron.
        auto first_sign = quarn::Sign::zero;
        const auto nb_facets = solid_.nb_polyhedron_facets(polyhedron);
        for (index_t f = 0; f < nb_facets; ++f) {
            const auto facet = solid_.polyhedron_facet_vertices(
                {polyhedron, static_cast<local_index_t>(f)});
            if (std::find(facet.begin(), facet.end(), apex) != facet.end()) {
                continue;
            }
            for (const auto& triangle : fan_from_smallest(facet)) {
                // Decided exactly: a sliver is no reason to refuse a split,
                // nor a rounding one to accept a folded one.
                const auto sign = quarn::orient3d(
                    solid_.point(apex), solid_.point(triangle[0]),
                    solid_.point(triangle[1]), solid_.point(triangle[2]));
                if (tetrahedra.empty()) {
                    first_sign = sign;
                }
                // A flat tetrahedron, or one folded against the first, refuses the whole
                // polyhedron.
                if (sign == quarn::Sign::zero || sign != first_sign) {
                    return {};
                }
                tetrahedra.push_back(sign == quarn::Sign::positive
                                         ? Tetrahedron{apex, triangle[0],
                                                       triangle[1], triangle[2]}
                                         : Tetrahedron{apex, triangle[0],
                                                       triangle[2],
                                                       triangle[1]});
            }
        }
        return tetrahedra;
    }

    void create_tetrahedra() {
        for (index_t polyhedron = 0; polyhedron < solid_.nb_polyhedra();
             ++polyhedron) {
            if (!kept_[polyhedron]) {
                // A split polyhedron takes its first cone tetrahedron at index p. A kept
                // polyhedron goes through create_polyhedron, which reorders its vertices to the
                // solid's facet convention using the original facets.
                builder_->create_tetrahedron(firsts_[polyhedron]);
                continue;
            }
            std::vector<std::vector<local_index_t>> facets;
            for (local_index_t facet = 0; facet < 4; ++facet) {
                facets.push_back(solid_.polyhedron_facet_local_vertices(
                    {polyhedron, facet}));
            }
            builder_->create_polyhedron(solid_.polyhedron_vertices(polyhedron),
                                        facets);
        }
        // These are appended after all polyhedra, so extra k gets index nb_polyhedra + k, which
        // source maps back through extra_sources_.
        for (const auto& tetrahedron : extras_) {
            builder_->create_tetrahedron(tetrahedron);
        }
    }

    // Maps a copy tetrahedron to the polyhedron it came from; this relies on the numbering
    // create_tetrahedra sets up.
    index_t source(index_t tetrahedron) const {
        return tetrahedron < solid_.nb_polyhedra()
                   ? tetrahedron
                   : extra_sources_[tetrahedron - solid_.nb_polyhedra()];
    }

    // Returns the facet of a tetrahedron from `polyhedron` on `triangle`;
    // `skip` excluded.
    std::optional<PolyhedronFacet>
    side_from(index_t polyhedron, const Triangle& triangle,
              const PolyhedronFacet& skip = {}) const {
        const auto it = sides_.find(sorted(triangle));
        if (it == sides_.end()) {
            return std::nullopt;
        }
        // Returns the first match in insertion order, which is increasing tetrahedron index.
        for (const auto& side : it->second) {
            if (source(side.polyhedron_id) == polyhedron && side != skip) {
                return side;
            }
        }
        return std::nullopt;
    }

    // Joins the tetrahedra of each split polyhedron, then carries the
    // adjacency of every facet to the tetrahedra on its triangles. Fails
    // when a split polyhedron misses a triangle of its facets or has a
    // degenerate tetrahedron.
    bool set_adjacencies() {
        for (index_t tetrahedron = 0; tetrahedron < copy_->nb_polyhedra();
             ++tetrahedron) {
            // Degeneracy is checked only for tetrahedra of split polyhedra; kept tetrahedra are
            // copied whatever their shape.
            if (!kept_[source(tetrahedron)] &&
                copy_->is_polyhedron_degenerated(tetrahedron)) {
                quarn::Logger::log_debug(
                    "[", OPERATION, "] Polyhedron ", source(tetrahedron),
                    " splits into a degenerate tetrahedron: no copy");
                return false;
            }
            for (local_index_t facet = 0; facet < 4; ++facet) {
                const auto vertices =
                    copy_->polyhedron_facet_vertices({tetrahedron, facet});
                sides_[sorted({vertices[0], vertices[1], vertices[2]})]
                    .push_back({tetrahedron, facet});
            }
        }
        // Two tetrahedra of one split polyhedron on the same triangle are neighbours inside it.
        // Pairs from different polyhedra are left to carry_facet_adjacency, which follows the
        // solid's own adjacency.
        for (const auto& entry : sides_) {
            const auto& sides = entry.second;
            for (std::size_t i = 0; i < sides.size(); ++i) {
                for (auto j = i + 1; j < sides.size(); ++j) {
                    const auto polyhedron = source(sides[i].polyhedron_id);
                    if (!kept_[polyhedron] &&
                        polyhedron == source(sides[j].polyhedron_id)) {
                        builder_->set_polyhedron_adjacent(
                            sides[i], sides[j].polyhedron_id);
                        builder_->set_polyhedron_adjacent(
                            sides[j], sides[i].polyhedron_id);
                    }
                }
            }
        }
        // Facets of every polyhedron are walked, kept or split, so kept tetrahedra also get their
        // neighbours across the original facets.
        for (index_t polyhedron = 0; polyhedron < solid_.nb_polyhedra();
             ++polyhedron) {
            const auto nb_facets = solid_.nb_polyhedron_facets(polyhedron);
            for (index_t f = 0; f < nb_facets; ++f) {
                const PolyhedronFacet facet{polyhedron,
                                            static_cast<local_index_t>(f)};
                if (!carry_facet_adjacency(facet)) {
                    quarn::Logger::log_debug(
                        "[", OPERATION, "] The split of polyhedron ",
                        polyhedron, " misses a triangle of its facet ", f,
                        ": no copy");
                    return false;
                }
            }
        }
        return true;
    }

    bool carry_facet_adjacency(const PolyhedronFacet& facet) {
        // Each fan triangle must be a face of a tetrahedron from this polyhedron, or the split
        // does not follow the facet. Only this side's adjacency is set here; the neighbour's side
        // is set when its own facet is walked, which works because fan_from_smallest gives both
        // sides the same triangles.
        const auto across = solid_.polyhedron_adjacent_facet(facet);
        for (const auto& triangle :
             fan_from_smallest(solid_.polyhedron_facet_vertices(facet))) {
            const auto side = side_from(facet.polyhedron_id, triangle);
            if (!side) {
                return false;
            }
            if (!across) {
                continue;
            }
            // Passing the found side as skip keeps the search from returning that same facet. A
            // neighbour with no tetrahedron on this triangle leaves the side without a neighbour.
            if (const auto other =
                    side_from(across->polyhedron_id, triangle, *side)) {
                builder_->set_polyhedron_adjacent(*side, other->polyhedron_id);
            }
        }
        return true;
    }

    // Thrown rather than returning nullopt: the copy is already complete at this point, and a
    // source edge or facet with no match is reported as BROKEN_EXPECTATION.
    [[noreturn]] static void throw_missing(const char* what, index_t element) {
        throw quarn::OpenQuarnMeshException(
            {}, quarn::ExceptionKind::BROKEN_EXPECTATION,
            quarn::concat("[", OPERATION, "] ", what, " ", element,
                          " has no counterpart in the copy"));
    }

    void carry_edges() {
        if (!solid_.are_edges_enabled()) {
            return;
        }
        copy_->enable_edges();
        const auto& edges = solid_.edges();
        // targets[e] is the copy edge with the same two vertices. Edges the split adds have no
        // source edge and get no entry.
        std::vector<index_t> targets(edges.nb_edges());
        for (index_t edge = 0; edge < edges.nb_edges(); ++edge) {
            const auto target =
                copy_->edges().edge_from_vertices(edges.edge_vertices(edge));
            if (!target) {
                throw_missing("Edge", edge);
            }
            targets[edge] = *target;
        }
        quarn::detail::carry_attributes(edges.edge_attribute_manager(),
                                        copy_->edges().edge_attribute_manager(),
                                        targets, {});
    }

    void carry_facets() {
        if (!solid_.are_facets_enabled()) {
            return;
        }
        copy_->enable_facets();
        const auto& facets = solid_.facets();
        std::vector<index_t> targets(facets.nb_facets());
        std::vector<std::pair<index_t, index_t>> copies;
        for (index_t facet = 0; facet < facets.nb_facets(); ++facet) {
            // Splits the facet into the same fan triangles as the tetrahedra on it. The first
            // triangle's copy facet takes the source facet's place in targets, and each further
            // one is listed in copies against it, as extra tetrahedra are in run.
            const auto triangles =
                fan_from_smallest(facets.facet_vertices(facet));
            for (std::size_t k = 0; k < triangles.size(); ++k) {
                const auto target =
                    copy_->facets().facet_from_vertices(triangles[k]);
                if (!target) {
                    throw_missing("Facet", facet);
                }
                if (k == 0) {
                    targets[facet] = *target;
                } else {
                    copies.emplace_back(targets[facet], *target);
                }
            }
        }
        quarn::detail::carry_attributes(
            facets.facet_attribute_manager(),
            copy_->facets().facet_attribute_manager(), targets, copies);
    }

    const quarn::SolidMesh<3>& solid_;
    std::vector<bool> kept_;
    std::vector<Tetrahedron> firsts_;
    std::vector<Tetrahedron> extras_;
    std::vector<index_t> extra_sources_;
    std::unique_ptr<quarn::TetrahedralSolid<3>> copy_;
    std::unique_ptr<quarn::TetrahedralSolidBuilder<3>> builder_;
    // The tetrahedron facets on each triangle, by sorted vertices.
    absl::flat_hash_map<Triangle, absl::InlinedVector<PolyhedronFacet, 2>>
        sides_;
};
} // namespace

namespace quarn {
// Returns nullopt when some polyhedron cannot be split, and throws when a converted edge or facet
// has no counterpart.
std::optional<std::unique_ptr<TetrahedralSolid<3>>>
convert_solid_mesh_into_tetrahedral_solid(const SolidMesh<3>& solid) {
    if (const auto* tetrahedral =
            dynamic_cast<const TetrahedralSolid<3>*>(&solid)) {
        // A solid that already is tetrahedral is cloned rather than rebuilt. A builder then sets
        // the clone's id to a default-constructed uuid.
        auto copy = tetrahedral->clone();
        TetrahedralSolidBuilder<3>::create(*copy)->set_id(uuid{});
        return copy;
    }
    return Conversion{solid}.run();
}
} // namespace quarn
