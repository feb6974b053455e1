/*
 * Removes from every line mesh the edges whose two ends share one unique vertex, and the edges
 * that repeat an earlier edge between the same pair of unique vertices. It then removes the
 * vertices left unused, keeping the edge and vertex mappings in step. Edges are judged on unique
 * vertices, so two edges between distinct mesh vertices on the same unique vertices are
 * duplicates. A line left with no edge is removed after the loop over lines. Counts are logged
 * once at the end.
 */
#include <quarn/conversion/topology/detail/line_edges_cleaning.h>

#include <algorithm>
#include <utility>
#include <vector>

#include <absl/container/flat_hash_map.h>

#include <quarn/basic/logger.h>
#include <quarn/conversion/common/detail/initial_components.h>
#include <quarn/conversion/topology/detail/component_mappings.h>
#include <quarn/conversion/topology/detail/isolated_vertices.h>
#include <quarn/conversion/topology/detail/mesh_mappings.h>
#include <quarn/mesh/edged_curve_builder.h>

namespace quarn {
namespace internal {
namespace {
// Returns, per edge, NO_ID to keep it, else the earlier edge it
// duplicates (itself when degenerate); and the number of edges that go.
template <index_t dimension>
std::pair<std::vector<index_t>, index_t>
find_edges_to_delete(const EdgedCurve<dimension>& mesh,
                     const std::vector<index_t>& unique_vertices) {
    // Vertices beyond the registration table read as NO_ID, so an edge whose two ends are both
    // unregistered counts as degenerate below.
    const auto unique_of = [&unique_vertices](index_t vertex) {
        return vertex < unique_vertices.size() ? unique_vertices[vertex]
                                               : NO_ID;
    };
    std::vector<index_t> replaced_by(mesh.nb_edges(), NO_ID);
    index_t nb_deleted = 0;
    // Keyed on the sorted pair, so edges 3 to 5 and 5 to 3 meet, and the first edge with the pair
    // stays. Unique ends (3,5), (5,3), (4,4) give replaced_by {NO_ID, 0, 2} and 2 deleted.
    absl::flat_hash_map<std::pair<index_t, index_t>, index_t> first_edge;
    first_edge.reserve(mesh.nb_edges());
    for (index_t edge = 0; edge < mesh.nb_edges(); ++edge) {
        const auto& ends = mesh.edge_vertices(edge);
        const auto u0 = unique_of(ends[0]);
        const auto u1 = unique_of(ends[1]);
        if (u0 == u1) {
            replaced_by[edge] = edge;
            ++nb_deleted;
            continue;
        }
        const auto [it, inserted] =
            first_edge.try_emplace(std::minmax(u0, u1), edge);
        if (!inserted) {
            replaced_by[edge] = it->second;
            ++nb_deleted;
        }
    }
    return {std::move(replaced_by), nb_deleted};
}
} // namespace

template <typename Model>
void clean_line_edges(const Model& model, ModelBuilder<Model>& builder,
                      typename TypedModelMappings<Model>::type& mappings,
                      const InitialComponents& initial) {
    std::vector<uuid> emptied;
    index_t nb_degenerate = 0;
    index_t nb_duplicated = 0;
    index_t nb_unused = 0;
    for (const auto& line : model.lines()) {
        const auto& mesh = line.mesh();
        const auto& id = line.id();
        const auto [replaced_by, nb_deleted] =
            find_edges_to_delete(mesh, model.unique_vertices(id));
        // A line whose edges all go, including one with no edge at all (0 equals 0), is set aside
        // for removal.
        if (nb_deleted == mesh.nb_edges()) {
            emptied.push_back(id);
            continue;
        }
        const auto is_initial = initial.contains(id);
        auto mesh_builder = builder.line_mesh_builder(id);
        // Replacements are recorded in the old edge numbering before delete_edges. The renumbering
        // then carries surviving edges to their new indices.
        if (nb_deleted != 0) {
            auto& edges = mappings.mesh_elements.lines;
            std::vector<bool> to_delete(mesh.nb_edges(), false);
            for (index_t edge = 0; edge < mesh.nb_edges(); ++edge) {
                const auto kept = replaced_by[edge];
                if (kept == NO_ID) {
                    continue;
                }
                to_delete[edge] = true;
                if (kept == edge) {
                    // Degenerate: gone without replacement.
                    ++nb_degenerate;
                    Logger::log_debug(
                        "[ModelBuilderFromUniqueVertices::clean_line_edges] "
                        "Line ",
                        id, " edge ", edge,
                        " joins a unique vertex to itself: deleted");
                    record_replacement<MeshElement>(edges, {id, edge}, {},
                                                    is_initial);
                    continue;
                }
                ++nb_duplicated;
                Logger::log_debug(
                    "[ModelBuilderFromUniqueVertices::clean_line_edges] Line ",
                    id, " edge ", edge, " duplicates edge ", kept, ": deleted");
                // `kept` is always an earlier edge that is itself kept, since only edges that won
                // their pair enter `first_edge`.
                const MeshElement kept_element{id, kept};
                keep_identity(edges, kept_element, is_initial);
                record_replacement<MeshElement>(edges, {id, edge},
                                                {&kept_element, 1}, is_initial);
            }
            const auto old2new = mesh_builder->delete_edges(to_delete);
            record_renumbering<MeshElement>(edges, id, old2new, is_initial);
        }
        // Runs even when no edge went, so vertices that were already unused also go, along with
        // those freed by the deleted edges.
        nb_unused += delete_isolated_component_vertices(
            model, builder, *mesh_builder, line.component_id(),
            mappings.mesh_vertices.lines, is_initial);
    }
    // Logged once for all lines, and only when something was deleted.
    if (nb_degenerate + nb_duplicated + nb_unused != 0) {
        Logger::log_info(
            "[ModelBuilderFromUniqueVertices::clean_line_edges] Deleted ",
            nb_degenerate, " line edges joining a unique vertex to itself, ",
            nb_duplicated, " duplicated line edges and ", nb_unused,
            " line vertices no edge uses");
    }
    // Removed only after the loop, so model.lines() is not changed while it is walked.
    for (const auto& id : emptied) {
        remove_empty_component(model, builder, mappings.removed_components,
                               ComponentType{"Line"}, id, "clean_line_edges",
                               "has no edge joining two distinct unique "
                               "vertices");
    }
}

template QUARN_CONVERSION_API void clean_line_edges(const Section&,
                                                    SectionBuilder&,
                                                    SectionMappings&,
                                                    const InitialComponents&);
template QUARN_CONVERSION_API void clean_line_edges(const BRep&, BRepBuilder&,
                                                    BRepMappings&,
                                                    const InitialComponents&);
} // namespace internal
} // namespace quarn
