/*
 * Detaches polygons whose cycle of unique vertices repeats another's, groups surfaces that meet
 * along border edges carrying no line, and merges each group into one new surface.
 * detach_repeated_polygons numbers the polygons of all surfaces in one walk, feeds their
 * unique-vertex cycles to a CycleList, and cuts the adjacency of every polygon in a repeat, the
 * first one included. FreeBorderGraph lists the surfaces on each free border edge, links those
 * surfaces in a graph and returns its connected components as groups. merge_surface_groups builds
 * one surface per group, moves metadata, mesh and relationships onto it, maps each old surface to
 * it and then removes the old ones.
 */
#include <quarn/conversion/identification/detail/surface_identification.h>

#include <algorithm>

#include <absl/container/inlined_vector.h>

#include <quarn/basic/concat.h>
#include <quarn/basic/detail/cycle_list.h>
#include <quarn/basic/linked_hash_map.h>
#include <quarn/conversion/common/quarn_conversion_exception.h>
#include <quarn/conversion/identification/transfer_metadata.h>
#include <quarn/conversion/identification/transfer_relationships.h>
#include <quarn/mesh/graph.h>
#include <quarn/mesh/graph_builder.h>
#include <quarn/mesh/graph_identifier.h>

namespace quarn {
namespace internal {
namespace {
// Returns the surfaces of the model in its order.
template <typename Model>
std::vector<uuid> surface_ids(const Model& model) {
    std::vector<uuid> ids;
    ids.reserve(model.nb_surfaces());
    // The position of a surface in this vector is the surface index used by FreeBorderGraph and by
    // the polygon bases of detach_repeated_polygons.
    for (const auto& surface : model.surfaces()) {
        ids.push_back(surface.id());
    }
    return ids;
}

// Unsets the adjacency of every edge of a polygon, on its own side only.
template <typename Model>
void detach_polygon(SurfaceIdentificationState<Model>& state,
                    const uuid& surface, index_t polygon) {
    auto mesh_builder = state.builder.surface_mesh_builder(surface);
    const auto& mesh = state.model.surface(surface).mesh();
    for (local_index_t e = 0; e < mesh.nb_polygon_edges(polygon); ++e) {
        mesh_builder->unset_polygon_adjacent({polygon, e});
    }
}

// The surfaces of the model joined by the border edges that carry no line.
template <typename Model>
class FreeBorderGraph {
public:
    // surfaces_ is fixed here, so later changes to the model do not shift surface indices;
    // vertex_of_ stays NO_ID until a surface gets a graph vertex.
    explicit FreeBorderGraph(SurfaceIdentificationState<Model>& state)
        : state_(state), surfaces_(surface_ids(state.model)),
          graph_(Graph::create()),
          graph_builder_(GraphBuilder::create(*graph_)),
          vertex_of_(surfaces_.size(), NO_ID) {}

    // Only surfaces with at least one free border edge become graph vertices, so a surface whose
    // borders all carry lines, or that has no border, is in no group. surface_of_ turns each graph
    // vertex of a component back into a surface.
    std::vector<std::vector<uuid>> groups() {
        record_free_border_edges();
        join_surfaces();
        ::quarn::detail::GraphIdentifier identifier{*graph_};
        identifier.identify_vertices();
        std::vector<std::vector<uuid>> groups;
        for (const auto& part : identifier.identified_connected_vertices()) {
            auto& group = groups.emplace_back();
            for (const auto vertex : part) {
                group.push_back(surfaces_[surface_of_[vertex]]);
            }
        }
        return groups;
    }

private:
    // Lists, per unordered pair of unique vertices, the surfaces with a
    // border edge there that carries no line.
    void record_free_border_edges() {
        const auto& model = state_.model;
        for (index_t s = 0; s < surfaces_.size(); ++s) {
            const auto& surface = model.surface(surfaces_[s]);
            const auto& mesh = surface.mesh();
            const auto uniques = surface_unique_vertices(model, surface);
            for (index_t p = 0; p < mesh.nb_polygons(); ++p) {
                for (local_index_t e = 0; e < mesh.nb_polygon_edges(p); ++e) {
                    const PolygonEdge edge{p, e};
                    if (!mesh.is_edge_on_border(edge)) {
                        continue;
                    }
                    const auto ends = mesh.polygon_edge_vertices(edge);
                    // uniques maps a mesh vertex of this surface to its unique vertex, so that
                    // edges of different surfaces on the same unique vertices meet under one key.
                    auto a = uniques[ends[0]];
                    auto b = uniques[ends[1]];
                    // A collapsed edge joins nothing.
                    if (a == b || state_.line_on({a, b})) {
                        continue;
                    }
                    // The key is ordered, so the edges (7, 3) and (3, 7) both land on {3, 7}.
                    auto& listed =
                        free_edges_[{std::min(a, b), std::max(a, b)}];
                    // A surface with several border edges on the same pair is listed once, so the
                    // list counts surfaces, not edges.
                    if (std::find(listed.begin(), listed.end(), s) ==
                        listed.end()) {
                        listed.push_back(s);
                    }
                }
            }
        }
    }

    void join_surfaces() {
        for (const auto& [edge, listed] : free_edges_) {
            for (const auto s : listed) {
                // Every listed surface gets a vertex even when it is alone on the edge, so it
                // still forms a group of its own.
                graph_vertex(s);
            }
            // With regroup_components, detached coincident polygons put
            // every surface holding them on their edges: all join.
            if (listed.size() > 2 && !state_.regroup_components) {
                throw QuarnConversionModelException(
                    {}, ExceptionKind::BROKEN_EXPECTATION,
                    concat("[ModelBuilderFromUniqueVertices::group_surfaces_"
                           "from_common_polygon_edges] Wrong number of surface "
                           "edges not linked by lines (",
                           listed.size(), ", expected 1 or 2)"));
            }
            // Chaining neighbours is enough to connect the whole list: surfaces {2, 5, 9} give the
            // edges 2-5 and 5-9. The existence check keeps one graph edge when two surfaces share
            // several free edges.
            for (std::size_t k = 1; k < listed.size(); ++k) {
                const auto a = vertex_of_[listed[k - 1]];
                const auto b = vertex_of_[listed[k]];
                if (!graph_->edge_from_vertices(a, b)) {
                    graph_builder_->create_edge(a, b);
                }
            }
        }
    }

    // surface_of_ is later read by graph vertex id, so its push order must match the ids
    // create_vertex returns.
    index_t graph_vertex(index_t surface) {
        if (vertex_of_[surface] == NO_ID) {
            vertex_of_[surface] = graph_builder_->create_vertex();
            surface_of_.push_back(surface);
        }
        return vertex_of_[surface];
    }

    SurfaceIdentificationState<Model>& state_;
    std::vector<uuid> surfaces_;
    // Sorted pair of unique vertices to the indices, in surfaces_, of the surfaces with a free
    // border edge there.
    LinkedHashMap<std::array<index_t, 2>, absl::InlinedVector<index_t, 2>>
        free_edges_;
    std::unique_ptr<Graph> graph_;
    std::unique_ptr<GraphBuilder> graph_builder_;
    // Surface index to graph vertex and back.
    std::vector<index_t> vertex_of_;
    std::vector<index_t> surface_of_;
};

// Returns the mesh type of the merged surface: the common one, or the
// polygonal type of the model's dimension.
template <typename Model>
MeshImpl merged_mesh_type(const Model& model, const std::vector<uuid>& group) {
    // Needs a non-empty group; groups built from graph components always hold at least one
    // surface.
    const auto type = model.surface(group.front()).mesh_type();
    for (const auto& id : group) {
        if (model.surface(id).mesh_type() != type) {
            // Any mismatch gives the polygonal type named after the dimension, for example
            // OpenQuarnPolygonalSurface3D for a model of dimension 3.
            return MeshImpl{
                concat("OpenQuarnPolygonalSurface", Model::dim, "D")};
        }
    }
    return type;
}
} // namespace

template <typename Model>
void detach_repeated_polygons(SurfaceIdentificationState<Model>& state) {
    const auto surfaces = surface_ids(state.model);
    // Polygon k of the walk is polygon k - bases[s] of surface s.
    std::vector<index_t> bases;
    index_t nb_polygons = 0;
    // Surfaces with 4, 0 and 6 polygons give bases {0, 4, 4} and 10 polygons in all.
    for (const auto& id : surfaces) {
        bases.push_back(nb_polygons);
        nb_polygons += state.model.surface(id).mesh().nb_polygons();
    }
    ::quarn::detail::CycleList cycles;
    cycles.reserve(nb_polygons, 3);
    for (const auto& id : surfaces) {
        const auto& surface = state.model.surface(id);
        const auto tables = surface.mesh().polygon_tables();
        const auto uniques = surface_unique_vertices(state.model, surface);
        for (index_t p = 0; p < tables.nb_polygons(); ++p) {
            // Cycles are added in the same walk as the bases, so cycle k is polygon k of the
            // global numbering.
            cycles.add(unique_cycle(tables, uniques, p).vertices());
        }
    }
    const auto detach = [&](index_t polygon) {
        // upper_bound passes equal bases, so empty surfaces are skipped: with bases {0, 4, 4},
        // polygon 5 gives 3 - 1 = surface 2, local polygon 5 - 4 = 1.
        const auto s = static_cast<index_t>(
            std::upper_bound(bases.begin(), bases.end(), polygon) -
            bases.begin() - 1);
        detach_polygon(state, surfaces[s], polygon - bases[s]);
    };
    std::vector<bool> detached(nb_polygons, false);
    // The same first polygon can come back for each of its repeats: the flag detaches it only
    // once, while each repeated polygon is detached as it comes.
    for (const auto& [polygon, first] : cycles.repeated()) {
        if (!detached[first]) {
            detach(first);
            detached[first] = true;
        }
        detach(polygon);
    }
}

template <typename Model>
std::vector<std::vector<uuid>> group_surfaces_from_common_polygon_edges(
    SurfaceIdentificationState<Model>& state) {
    // A fresh graph is built on every call, so the groups follow the model as it stands at that
    // time.
    return FreeBorderGraph<Model>{state}.groups();
}

template <typename Model>
void merge_surface_groups(SurfaceIdentificationState<Model>& state,
                          const std::vector<std::vector<uuid>>& groups) {
    const auto& model = state.model;
    for (const auto& group : groups) {
        const uuid merged_id =
            state.builder.add_surface(merged_mesh_type(model, group));
        const auto& merged = model.surface(merged_id);
        // Named before its mesh is built, so that a warning about the mesh
        // names it.
        transfer_surface_metadata(model, state.builder, merged_id, group);
        create_polygonal_merged_mesh(state, merged, group);
        transfer_line_surface_relationships(state, merged, group);
        // Each old surface is removed only after its relationships are transferred, since
        // transfer_relationships reads them from the old surface.
        for (const auto& id : group) {
            state.surface_mapping.map(id, merged_id);
            transfer_relationships(model, state.builder, model.surface(id),
                                   merged);
            remove_replaced_surface(state, id);
        }
    }
}

template void detach_repeated_polygons(SurfaceIdentificationState<Section>&);
template void detach_repeated_polygons(SurfaceIdentificationState<BRep>&);
template std::vector<std::vector<uuid>>
group_surfaces_from_common_polygon_edges(SurfaceIdentificationState<Section>&);
template std::vector<std::vector<uuid>>
group_surfaces_from_common_polygon_edges(SurfaceIdentificationState<BRep>&);
template void merge_surface_groups(SurfaceIdentificationState<Section>&,
                                   const std::vector<std::vector<uuid>>&);
template void merge_surface_groups(SurfaceIdentificationState<BRep>&,
                                   const std::vector<std::vector<uuid>>&);
} // namespace internal
} // namespace quarn
