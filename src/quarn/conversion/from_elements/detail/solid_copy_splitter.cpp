/*
 * Keeps a tetrahedral copy of a solid in step with splits made on a BRep's surface meshes, so the
 * copy can later be cut apart along marked surface facets. Each split is done twice: once by
 * BRepGeometricModifier on the model and once by the copy's modifier. record_split checks that
 * both made the same new vertex index, which keeps copy vertex indices equal to unique vertex
 * indices, so copy edges can be found from unique vertex pairs. Meanwhile origin_ maps each copy
 * tetrahedron to its solid polyhedron and is_surface_facet_ marks the facets to cut; both grow on
 * each split and are renumbered by clean() at the end of every batch. cut_along_surface_facets
 * then removes adjacencies across the marked facets.
 */
#include <quarn/conversion/from_elements/detail/solid_copy_splitter.h>

#include <absl/container/flat_hash_set.h>

#include <quarn/basic/concat.h>
#include <quarn/basic/logger.h>
#include <quarn/conversion/common/detail/expect_value.h>
#include <quarn/conversion/common/quarn_conversion_exception.h>
#include <quarn/conversion/from_elements/detail/element_mapping_updates.h>
#include <quarn/conversion/from_elements/detail/solid_facets.h>
#include <quarn/mesh/solid_edges.h>
#include <quarn/mesh/solid_facets.h>
#include <quarn/mesh/tetrahedral_solid.h>
#include <quarn/mesh/tetrahedral_solid_builder.h>
#include <quarn/mesh/tetrahedral_solid_conversion.h>
#include <quarn/model/component_mesh_elements.h>
#include <quarn/model/mesh_unique_vertices.h>
#include <quarn/modifier/tetrahedral_solid_modifier.h>

namespace quarn {
namespace detail {
class SolidCopySplitter::Impl {
public:
    Impl(const SolidMesh<3>& solid, absl::Span<const index_t> surface_facets,
         BRep& brep, BRepGeometricModifier& modifier,
         ModelMeshesElementMapping<index_t>& mappings)
        : solid_(solid), brep_(brep), modifier_(modifier), mappings_(mappings),
          copy_(copy_of(solid)),
          copy_builder_(TetrahedralSolidBuilder<3>::create(*copy_)),
          copy_modifier_(*copy_, *copy_builder_),
          origin_(copy_->nb_polyhedra()),
          is_surface_facet_(copy_->facets().nb_facets(), false) {
        // A tetrahedral solid is cloned: same polyhedra, edges and facets.
        for (index_t p = 0; p < origin_.size(); ++p) {
            origin_[p] = p;
        }
        // surface_facets are facet indices of `solid`, used directly as copy facet indices.
        for (const auto facet : surface_facets) {
            is_surface_facet_[facet] = true;
        }
    }

    // split.split carries a model split made elsewhere, so only the copy is split here. A line
    // edge can be listed once per direction: splits on (7, 3) and (3, 7) both give the key (3, 7),
    // and only the first is applied.
    void
    split_single_edge_lines(const std::vector<SingleEdgeLineSplit<3>>& splits) {
        absl::flat_hash_set<std::pair<index_t, index_t>> handled;
        for (const auto& split : splits) {
            const auto [u0, u1] = split.unique_vertices;
            if (!handled.emplace(std::min(u0, u1), std::max(u0, u1)).second) {
                continue;
            }
            const auto copy_split =
                copy_modifier_.split_edge(copy_edge({u0, u1}), split.point);
            record_split(copy_split, split.split);
        }
        // At the end of each batch the copy is compacted, so origin_ and the facet flags are
        // brought into its new numbering.
        clean();
    }

    void split_facets(absl::Span<const index_t> facets) {
        for (const auto facet : facets) {
            const auto& vertices = solid_.facets().facet_vertices(facet);
            const auto copy_facet =
                copy_->facets().facet_from_vertices(vertices);
            // The lookup uses solid vertex indices, which the copy shares. It fails when an
            // earlier split has already replaced this facet in the copy.
            if (!copy_facet) {
                throw QuarnConversionModelException(
                    solid_.point(vertices[0]),
                    ExceptionKind::BROKEN_EXPECTATION,
                    "[SolidCopySplitter::split_facets] Should have found the "
                    "facet in the solid copy.");
            }
            // Barycenter of the facet. For example, a triangle at (0,0,0), (3,0,0) and (0,3,0)
            // gives (1,1,0). The same point splits both the model triangle and the copy facet.
            Point<3> point;
            for (const auto vertex : vertices) {
                point = point + solid_.point(vertex);
            }
            point = point / static_cast<double>(vertices.size());
            const auto [surface, polygon] = active_polygon(facet, point);
            // The model triangle is split first. Its new unique vertex must match the copy's new
            // vertex, which record_split checks.
            const auto model_split = modifier_.split_triangle(
                brep_.surface(surface), polygon, point);
            record_split(copy_modifier_.split_facet(*copy_facet, point),
                         model_split);
        }
        clean();
    }

    void split_problem_edges() {
        const auto problems = problem_edges();
        if (problems.empty()) {
            return;
        }
        Logger::log_info(
            "Found some edges which would lead to topology problems, they "
            "will be split in the result to output a valid model.");
        // Problem pairs are unique vertex pairs, so they also name copy edges directly.
        for (const auto& [surface_id, pair] : problems) {
            const auto& surface = brep_.surface(surface_id);
            // Earlier splits in this loop may have deactivated the triangle that held the edge
            // when the problems were listed.
            const auto edge = active_edge(surface, pair);
            const auto point = surface.mesh().edge_barycenter(edge);
            const auto model_split = modifier_.split_edge(surface, edge, point);
            record_split(copy_modifier_.split_edge(copy_edge(pair), point),
                         model_split);
        }
        clean();
    }

    const SolidMesh<3>& cut_along_surface_facets() {
        // Adjacencies across every marked facet are removed. The returned copy is still owned by
        // the splitter.
        remove_adjacencies_on_facets(*copy_, is_surface_facet_);
        return *copy_;
    }

    // Indexed by copy tetrahedron, in the numbering left by the last clean().
    const std::vector<index_t>& solid_polyhedra() const { return origin_; }

private:
    static std::unique_ptr<TetrahedralSolid<3>>
    copy_of(const SolidMesh<3>& solid) {
        return expect_value(convert_solid_mesh_into_tetrahedral_solid(solid),
                            "SolidCopySplitter",
                            "tetrahedral copy of a tetrahedral solid");
    }

    index_t copy_edge(const std::array<index_t, 2>& vertices) const {
        // Because copy vertex indices track unique vertex indices, a unique vertex pair selects
        // the copy edge.
        const auto edge = copy_->edges().edge_from_vertices(vertices);
        if (!edge) {
            throw QuarnConversionModelException(
                copy_->point(vertices[0]), ExceptionKind::BROKEN_EXPECTATION,
                concat("[SolidCopySplitter] Should have found an edge in the "
                       "solid copy between unique vertices ",
                       vertices[0], " and ", vertices[1]));
        }
        return *edge;
    }

    // Follows a paired split in the tables and the mapping.
    void record_split(const SplitSolidInfo& copy_split,
                      const ModelSplitPolygonEdgeInfo<3>& model_split) {
        // Matching indices keep copy vertex i equal to unique vertex i, which every later
        // copy_edge lookup relies on.
        if (copy_split.new_vertex != model_split.unique_vertex) {
            throw QuarnConversionModelException(
                copy_->point(copy_split.new_vertex),
                ExceptionKind::BROKEN_EXPECTATION,
                concat("[SolidCopySplitter] The solid copy and the model "
                       "diverge: copy vertex ",
                       copy_split.new_vertex, " was made with unique vertex ",
                       model_split.unique_vertex));
        }
        // New tetrahedra start as NO_ID and take the origin of the one they replace. For example,
        // tetrahedron 4 from solid polyhedron 2, split into 10, 11 and 12, gives origin_ = 2 at
        // 10, 11 and 12.
        origin_.resize(copy_->nb_polyhedra(), NO_ID);
        for (const auto& [replaced, created] : copy_split.polyhedra) {
            origin_[created] = origin_[replaced];
        }
        // A created facet is marked when the facet it replaces was marked. Flags are only set
        // here, never cleared.
        is_surface_facet_.resize(copy_->facets().nb_facets(), false);
        for (const auto& [created, replaced] : copy_split.facets) {
            if (is_surface_facet_[replaced]) {
                is_surface_facet_[created] = true;
            }
        }
        carry_model_split(model_split, mappings_);
    }

    void clean() {
        // When nothing became inactive, the indices are unchanged and the tables are skipped.
        if (!copy_modifier_.has_inactive_polyhedra()) {
            return;
        }
        // The tables map each old index to its new one, with NO_ID for removed elements. origin_
        // and the flags are rebuilt in the new numbering, and removed entries are dropped.
        const auto tables = copy_modifier_.clean();
        std::vector<index_t> origin(copy_->nb_polyhedra(), NO_ID);
        for (index_t p = 0; p < tables.polyhedra.size(); ++p) {
            if (tables.polyhedra[p] != NO_ID) {
                origin[tables.polyhedra[p]] = origin_[p];
            }
        }
        origin_ = std::move(origin);
        std::vector<bool> flags(copy_->facets().nb_facets(), false);
        for (index_t f = 0; f < tables.facets.size(); ++f) {
            if (tables.facets[f] != NO_ID) {
                flags[tables.facets[f]] = is_surface_facet_[f];
            }
        }
        is_surface_facet_ = std::move(flags);
    }

    // The surface triangle the facet became, still unsplit.
    std::pair<uuid, index_t> active_polygon(index_t facet,
                                            const Point<3>& point) const {
        // A facet may map to several surface triangles, some already deactivated by earlier
        // splits. The first one still active is used.
        if (mappings_.surfaces.has_mapping_input(facet)) {
            for (const auto& output : mappings_.surfaces.in2out(facet)) {
                if (modifier_.is_triangle_active(
                        brep_.surface(output.component_id), output.element)) {
                    return {output.component_id, output.element};
                }
            }
        }
        throw QuarnConversionModelException(
            point, ExceptionKind::BROKEN_EXPECTATION,
            concat("[SolidCopySplitter::split_facets] Should have found the "
                   "surface triangle of facet ",
                   facet));
    }

    // The polygon edge of `surface` on the pair whose triangle is still
    // active: an earlier split may have replaced the one seen first.
    PolygonEdge active_edge(const Surface<3>& surface,
                            const std::array<index_t, 2>& pair) const {
        // Same pattern as active_polygon: the edges found for the pair are scanned until one lies
        // on an active triangle.
        for (const auto& edge :
             surface_component_mesh_edges(brep_, pair, surface)) {
            if (modifier_.is_triangle_active(surface, edge.polygon_id)) {
                return edge;
            }
        }
        throw QuarnConversionModelException(
            copy_->point(pair[0]), ExceptionKind::BROKEN_EXPECTATION,
            concat("[SolidCopySplitter::split_problem_edges] Should have "
                   "found an active surface edge between unique vertices ",
                   pair[0], " and ", pair[1]));
    }

    // Interior edges of a surface joining two vertices of its lines that
    // bound only it: the block mesh could not tell its sides apart there.
    std::vector<std::pair<uuid, std::array<index_t, 2>>> problem_edges() const {
        const auto line_type = Line<3>::component_type_static();
        std::vector<std::pair<uuid, std::array<index_t, 2>>> problems;
        for (const auto& surface : brep_.surfaces()) {
            const auto& mesh = surface.mesh();
            const auto component = surface.component_id();
            std::vector<index_t> unique_vertices(mesh.nb_vertices());
            std::vector<bool> flagged(mesh.nb_vertices(), false);
            for (index_t v = 0; v < mesh.nb_vertices(); ++v) {
                unique_vertices[v] = brep_.unique_vertex({component, v});
                for (const auto& cmv :
                     brep_.component_mesh_vertices(unique_vertices[v])) {
                    if (cmv.component_id.type() != line_type) {
                        continue;
                    }
                    const auto& line = brep_.line(cmv.component_id.id());
                    // The line bounds this surface and fewer than two components, so it bounds
                    // only this surface.
                    if (brep_.is_boundary(line, surface) &&
                        brep_.nb_incidences(line.id()) < 2) {
                        flagged[v] = true;
                        break;
                    }
                }
            }
            // Inactive triangles are skipped. Border edges have no adjacent triangle, and the
            // adjacent > t test stops an edge shared by two active triangles from being listed
            // twice.
            for (index_t t = 0; t < mesh.nb_polygons(); ++t) {
                if (!modifier_.is_triangle_active(surface, t)) {
                    continue;
                }
                for (local_index_t e = 0; e < mesh.nb_polygon_edges(t); ++e) {
                    const auto adjacent = mesh.polygon_adjacent({t, e});
                    const auto ends = mesh.polygon_edge_vertices({t, e});
                    // Both ends must be marked. An edge with only one end on such a line is left
                    // alone.
                    if (adjacent && *adjacent > t && flagged[ends[0]] &&
                        flagged[ends[1]]) {
                        problems.push_back({surface.id(),
                                            {unique_vertices[ends[0]],
                                             unique_vertices[ends[1]]}});
                    }
                }
            }
        }
        return problems;
    }

    const SolidMesh<3>& solid_;
    BRep& brep_;
    BRepGeometricModifier& modifier_;
    ModelMeshesElementMapping<index_t>& mappings_;
    std::unique_ptr<TetrahedralSolid<3>> copy_;
    std::unique_ptr<TetrahedralSolidBuilder<3>> copy_builder_;
    TetrahedralSolidModifier<3> copy_modifier_;
    // Copy tetrahedron to solid polyhedron.
    std::vector<index_t> origin_;
    // Per copy facet.
    std::vector<bool> is_surface_facet_;
};

SolidCopySplitter::SolidCopySplitter(
    const SolidMesh<3>& solid, absl::Span<const index_t> surface_facets,
    BRep& brep, BRepGeometricModifier& modifier,
    ModelMeshesElementMapping<index_t>& mappings)
    : impl_(std::make_unique<Impl>(solid, surface_facets, brep, modifier,
                                   mappings)) {}

// Defined here, where Impl is complete, as destroying the unique_ptr to it requires.
SolidCopySplitter::~SolidCopySplitter() = default;

void SolidCopySplitter::split_single_edge_lines(
    const std::vector<SingleEdgeLineSplit<3>>& splits) {
    impl_->split_single_edge_lines(splits);
}

void SolidCopySplitter::split_facets(absl::Span<const index_t> facets) {
    impl_->split_facets(facets);
}

void SolidCopySplitter::split_problem_edges() {
    impl_->split_problem_edges();
}

const SolidMesh<3>& SolidCopySplitter::cut_along_surface_facets() {
    return impl_->cut_along_surface_facets();
}

const std::vector<index_t>& SolidCopySplitter::solid_polyhedra() const {
    return impl_->solid_polyhedra();
}
} // namespace detail
} // namespace quarn
