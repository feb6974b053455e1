/*
 * Repairs non-manifold edges of simplicial Sections and BReps by splitting each surface-internal
 * line that still has one edge at a new point, away from every existing unique vertex. Surface
 * triangles on the old edge that the line split missed are then split at the same point and
 * registered on the new unique vertex. Every replaced edge, polygon and polyhedron is recorded in
 * the element mappings, and the wireframe gains the two halves. After all lines, the replaced
 * wireframe edges leave together, the modifier's clean() renumbering is recorded, and surfaces are
 * split on their internal lines.
 */
#include <quarn/conversion/topology/detail/non_manifold_edges_split.h>

#include <optional>
#include <utility>
#include <vector>

#include <absl/container/flat_hash_map.h>

#include <quarn/basic/linked_hash_map.h>
#include <quarn/basic/logger.h>
#include <quarn/conversion/common/detail/initial_components.h>
#include <quarn/conversion/common/quarn_conversion_exception.h>
#include <quarn/conversion/identification/corners_lines_builder.h>
#include <quarn/conversion/identification/split_surfaces_on_internal_lines.h>
#include <quarn/conversion/topology/detail/mesh_mappings.h>
#include <quarn/conversion/topology/detail/unique_vertices_checks.h>
#include <quarn/conversion/topology/detail/unique_vertices_placement.h>
#include <quarn/mesh/edged_curve.h>
#include <quarn/modifier/geometric_modifier.h>

namespace quarn {
namespace internal {
namespace {
// Polygons (new, replaced) or polyhedra: every replaced element grouped
// with the elements replacing it, in order.
LinkedHashMap<index_t, std::vector<index_t>>
replacements_of(const std::vector<std::pair<index_t, index_t>>& pairs) {
    // Keyed by the replaced element, so pairs {(7, 3), (8, 3)} give 3 -> [7, 8]; pairs are read as
    // (created, replaced).
    LinkedHashMap<index_t, std::vector<index_t>> grouped;
    for (const auto& [created, replaced] : pairs) {
        grouped[replaced].push_back(created);
    }
    return grouped;
}

// Each replaced element is recorded once, replaced by all its created elements together, so the
// inputs that reached it reach every piece.
void record_element_replacements(
    GenericMapping<MeshElement>& mapping, const uuid& component,
    const std::vector<std::pair<index_t, index_t>>& pairs, bool is_initial) {
    for (const auto& [replaced, created] : replacements_of(pairs)) {
        std::vector<MeshElement> news;
        news.reserve(created.size());
        for (const auto element : created) {
            news.emplace_back(component, element);
        }
        record_replacement<MeshElement>(mapping, {component, replaced}, news,
                                        is_initial);
    }
}

// The surface mesh vertices on the two ends of a split edge.
struct SurfacesCMV {
    // Per surface, its mesh vertices on the unique vertex of the edge's first end.
    LinkedHashMap<uuid, std::vector<index_t>> first;
    // The same for the edge's second end.
    LinkedHashMap<uuid, std::vector<index_t>> second;
};

// Runs one repair pass over a model. The modifier, the lazily built search and the replaced-edge
// line are shared by every split of the pass.
template <typename Model>
class NonManifoldEdgesSplitter {
    static constexpr index_t dim = Model::dim;
    using Mappings = typename TypedModelMappings<Model>::type;
    using Modifier = GeometricModifier<Model>;
    using SplitInfo = typename Modifier::SplitInfo;

public:
    // The modifier works on the same model and builder that the splits and unique vertex
    // registrations go through.
    NonManifoldEdgesSplitter(Model& model, ModelBuilder<Model>& builder,
                             detail::CornersLinesBuilder<Model>& corners_lines,
                             Mappings& mappings,
                             const InitialComponents& initial)
        : model_(model), builder_(builder), corners_lines_(corners_lines),
          mappings_(mappings), initial_(initial), modifier_(model, builder) {}

    // Surface ids are gathered first and looked up again later, so that the splits, which change
    // the model, do not run while its surfaces are being iterated.
    void split_all() {
        std::vector<uuid> surfaces;
        for (const auto& surface : model_.surfaces()) {
            if (model_.nb_internal_lines(surface) != 0) {
                surfaces.push_back(surface.id());
            }
        }
        for (const auto& surface : surfaces) {
            split_surface_lines(model_.surface(surface));
        }
        // Replaced wireframe edges were only declared by splits, so there is nothing to remove
        // without one.
        if (any_split_) {
            corners_lines_.remove_line_edges(replaced_wireframe_edges_);
        }
        // Cleaning runs once after every split; its renumbering of vertices and elements applies
        // on top of the replacements already recorded.
        const auto clean = modifier_.clean();
        record_clean(clean.vertices, mappings_.mesh_vertices);
        record_clean(clean.elements, mappings_.mesh_elements);
    }

private:
    // Blocks exist only in 3D, so a Section records lines and surfaces only.
    template <typename Tables, typename Part>
    void record_clean(const Tables& tables, Part& part) {
        record_renumberings(part.lines, tables.lines, initial_);
        record_renumberings(part.surfaces, tables.surfaces, initial_);
        if constexpr (dim == 3) {
            record_renumberings(part.blocks, tables.blocks, initial_);
        }
    }

    // Line ids are collected before splitting, since each split changes the line meshes being
    // iterated.
    void split_surface_lines(const Surface<dim>& surface) {
        std::vector<uuid> lines;
        for (const auto& line : model_.internal_lines(surface)) {
            // A line already split has more than one edge now.
            if (line.mesh().nb_edges() == 1) {
                lines.push_back(line.id());
            }
        }
        for (const auto& id : lines) {
            split_line(model_.line(id));
        }
    }

    void split_line(const Line<dim>& line) {
        const auto& mesh = line.mesh();
        // A line internal to several surfaces is listed for each of them; once split by an earlier
        // one, it has two edges and is skipped here.
        if (mesh.nb_edges() != 1) {
            return;
        }
        // Built once, on the first split, from the unique vertices as they are then, so later new
        // points are never searched.
        if (!search_) {
            search_.emplace(compute_unique_vertices_nnsearch(model_));
        }
        const auto point = determine_new_location_on_edge(mesh, 0, *search_);
        const auto& ends = mesh.edge_vertices(0);
        const auto component = line.component_id();
        // Gathered before the split, while the edge's two end unique vertices are still read from
        // the line's single edge.
        const auto cmvs = collect_all_surface_vertices(
            model_.unique_vertex({component, ends[0]}),
            model_.unique_vertex({component, ends[1]}));
        const auto info = modifier_.split_edge(line, 0, point);
        any_split_ = true;
        record_split(info);
        update_wireframe_after_split(line, info);
        process_after_splits(cmvs, point, info.unique_vertex);
    }

    SurfacesCMV collect_all_surface_vertices(index_t u0, index_t u1) const {
        SurfacesCMV cmvs;
        // Only surface mesh vertices are kept, grouped by surface id; lines and other components
        // on the same unique vertex are ignored.
        const auto collect = [this](index_t unique_vertex, auto& map) {
            for (const auto& cmv :
                 model_.component_mesh_vertices(unique_vertex)) {
                if (cmv.component_id.type() ==
                    Surface<dim>::component_type_static()) {
                    map[cmv.component_id.id()].push_back(cmv.vertex);
                }
            }
        };
        collect(u0, cmvs.first);
        collect(u1, cmvs.second);
        return cmvs;
    }

    // Follows every component the split reached: replaced line edges,
    // polygons and polyhedra leave the outputs for their replacements.
    void record_split(const SplitInfo& info) {
        // Each split line edge is replaced by its two halves, so whatever reached the old edge
        // reaches both.
        for (const auto& [line, splits] : info.lines) {
            const auto is_initial = initial_.contains(line);
            for (const auto& split : splits) {
                const std::array<MeshElement, 2> halves{
                    MeshElement{line, split.new_edges[0]},
                    MeshElement{line, split.new_edges[1]}};
                record_replacement<MeshElement>(mappings_.mesh_elements.lines,
                                                {line, split.split_edge},
                                                halves, is_initial);
            }
        }
        // Polygon splits report (created, replaced) pairs, as record_element_replacements expects.
        for (const auto& [surface, splits] : info.surfaces) {
            for (const auto& split : splits) {
                record_element_replacements(mappings_.mesh_elements.surfaces,
                                            surface, split.polygons,
                                            initial_.contains(surface));
            }
        }
        if constexpr (dim == 3) {
            for (const auto& [block, splits] : info.blocks) {
                for (const auto& split : splits) {
                    // Solid splits report (replaced, new) pairs, the
                    // reverse of polygon splits.
                    std::vector<std::pair<index_t, index_t>> pairs;
                    pairs.reserve(split.polyhedra.size());
                    for (const auto& [replaced, created] : split.polyhedra) {
                        pairs.emplace_back(created, replaced);
                    }
                    record_element_replacements(mappings_.mesh_elements.blocks,
                                                block, pairs,
                                                initial_.contains(block));
                }
            }
        }
    }

    // Puts the new line vertex and the two halves in the wireframe and
    // marks the split edge for removal; all such edges leave the wireframe
    // together once every line is split.
    void update_wireframe_after_split(const Line<dim>& line,
                                      const SplitInfo& info) {
        // Only the first split of this line is used for the wireframe, even when several were
        // reported.
        const auto& splits = info.lines.at(line.id());
        if (splits.size() > 1) {
            Logger::log_warn("[ModelBuilderFromUniqueVertices::update_"
                             "wireframe_after_split] Several edges splitted "
                             "in the same line");
        }
        const auto& split = splits.front();
        const auto& mesh = line.mesh();
        const auto component = line.component_id();
        const auto& new_point = mesh.point(split.new_vertex);
        // The new unique vertex enters the wireframe at the new line vertex's position.
        corners_lines_.find_or_create_vertex(info.unique_vertex, new_point);
        std::vector<index_t> old_ends;
        // Each half joins the new unique vertex to one old end; the other end of each half is
        // collected, so a normal split yields the two old ends.
        for (const auto edge : split.new_edges) {
            const auto& vertices = mesh.edge_vertices(edge);
            const std::array<index_t, 2> unique_vertices{
                model_.unique_vertex({component, vertices[0]}),
                model_.unique_vertex({component, vertices[1]})};
            corners_lines_.find_or_create_edge(
                unique_vertices,
                {mesh.point(vertices[0]), mesh.point(vertices[1])});
            for (const auto unique_vertex : unique_vertices) {
                if (unique_vertex != info.unique_vertex) {
                    old_ends.push_back(unique_vertex);
                }
            }
        }
        // Fewer or more than two old ends means a half did not touch the new unique vertex exactly
        // once.
        if (old_ends.size() != 2) {
            throw QuarnConversionModelException(
                new_point, ExceptionKind::BROKEN_EXPECTATION,
                "[ModelBuilderFromUniqueVertices::update_wireframe_after_"
                "split] Expected 2 old edge unique vertices");
        }
        // The split edge is found in the wireframe by its two old end unique vertices.
        const auto old_edge =
            corners_lines_.wireframe_edge_id({old_ends[0], old_ends[1]});
        if (!old_edge) {
            throw QuarnConversionModelException(
                new_point, ExceptionKind::BROKEN_EXPECTATION,
                "[ModelBuilderFromUniqueVertices::update_wireframe_after_"
                "split] The split edge is not in the wireframe");
        }
        // The old edge is only declared on the replaced-edge line here; split_all removes all
        // declared edges once every line is split.
        corners_lines_.declare_line_edge(*old_edge, replaced_wireframe_edges_,
                                         0);
    }

    // Splits the surface triangles on the old edge that the line split did
    // not reach (their vertices at the edge's ends are other mesh vertices
    // than those of the line's surfaces), all at the new unique vertex.
    void process_after_splits(const SurfacesCMV& cmvs, const Point<dim>& point,
                              index_t unique_vertex) {
        // Only surfaces with mesh vertices on both ends can hold a polygon edge between them; for
        // each pair (a, b), every polygon on edge a-b is a candidate.
        for (const auto& [surface_id, firsts] : cmvs.first) {
            const auto seconds = cmvs.second.find(surface_id);
            if (seconds == cmvs.second.end()) {
                continue;
            }
            const auto& surface = model_.surface(surface_id);
            for (const auto a : firsts) {
                for (const auto b : seconds->second) {
                    for (const auto& edge :
                         surface.mesh().polygons_from_edge_vertices(a, b)) {
                        // Triangles the modifier reports inactive are skipped, so no triangle is
                        // split twice.
                        if (!modifier_.is_triangle_active(surface,
                                                          edge.polygon_id)) {
                            continue;
                        }
                        const auto info =
                            modifier_.split_edge(surface, edge, point);
                        for (const auto& [split_surface, splits] :
                             info.surfaces) {
                            const auto component =
                                model_.surface(split_surface).component_id();
                            for (const auto& split : splits) {
                                // Each new surface vertex is registered on the new unique vertex,
                                // so the surface pieces stay welded to the line's new vertex.
                                builder_.set_unique_vertex(
                                    {component, split.new_vertex},
                                    unique_vertex);
                            }
                        }
                        record_split(info);
                    }
                }
            }
        }
    }

    Model& model_;
    ModelBuilder<Model>& builder_;
    detail::CornersLinesBuilder<Model>& corners_lines_;
    Mappings& mappings_;
    const InitialComponents& initial_;
    Modifier modifier_;
    // Built before the first split: points made by the splits are not
    // added.
    std::optional<NNSearch<dim>> search_;
    // The line every replaced wireframe edge is declared on.
    const uuid replaced_wireframe_edges_;
    // Gates the removal of replaced wireframe edges in split_all.
    bool any_split_{false};
};
} // namespace

// Tries points on the edge at i/n of the way from p1 to p0, for n from 2 to 19 and i from 1 to n -
// 1: first the midpoint, then the thirds, and so on. These are 171 candidates, some repeated, such
// as the midpoint again at n = 4, i = 2. It returns the first candidate whose nearest indexed
// point is not inexactly equal to it, and throws when every candidate lands on an existing point.
template <index_t dimension>
Point<dimension>
determine_new_location_on_edge(const EdgedCurve<dimension>& curve, index_t edge,
                               const NNSearch<dimension>& search) {
    const auto& ends = curve.edge_vertices(edge);
    const auto& p0 = curve.point(ends[0]);
    const auto& p1 = curve.point(ends[1]);
    for (index_t n = 2; n < 20; ++n) {
        for (index_t i = 1; i < n; ++i) {
            const auto candidate = (p1 * static_cast<double>(n - i) +
                                    p0 * static_cast<double>(i)) /
                                   static_cast<double>(n);
            const auto closest = search.closest_neighbor(candidate);
            if (!search.point(closest).inexact_equal(candidate)) {
                return candidate;
            }
        }
    }
    throw QuarnConversionModelException(
        p0, ExceptionKind::BROKEN_EXPECTATION,
        "[ModelBuilderFromUniqueVertices::determine_new_location_on_edge] "
        "Unable to determine new location on edge far from existing points");
}

template <typename Model>
void repair_model_non_manifold_edges(
    Model& model, ModelBuilder<Model>& builder,
    detail::CornersLinesBuilder<Model>& corners_lines,
    typename TypedModelMappings<Model>::type& mappings,
    const InitialComponents& initial) {
    // Models with non-simplicial meshes are left as they are, with nothing recorded.
    if (!is_model_simplicial(model)) {
        return;
    }
    NonManifoldEdgesSplitter<Model>{model, builder, corners_lines, mappings,
                                    initial}
        .split_all();
    // Runs after the splitter, on the surfaces' vertex mapping, with the initial surfaces taken as
    // initial.
    split_surfaces_on_internal_lines(
        model, builder, mappings.mesh_vertices.surfaces, initial.surfaces());
}

// Instantiated for 2D and 3D curves, matching Section and BRep.
template QUARN_CONVERSION_API Point<2>
determine_new_location_on_edge(const EdgedCurve<2>&, index_t,
                               const NNSearch<2>&);
template QUARN_CONVERSION_API Point<3>
determine_new_location_on_edge(const EdgedCurve<3>&, index_t,
                               const NNSearch<3>&);
template QUARN_CONVERSION_API void
repair_model_non_manifold_edges(Section&, SectionBuilder&,
                                detail::CornersLinesBuilder<Section>&,
                                SectionMappings&, const InitialComponents&);
template QUARN_CONVERSION_API void
repair_model_non_manifold_edges(BRep&, BRepBuilder&,
                                detail::CornersLinesBuilder<BRep>&,
                                BRepMappings&, const InitialComponents&);
} // namespace internal
} // namespace quarn
