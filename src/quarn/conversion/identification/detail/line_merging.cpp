/*
 * Merges lines that meet at wireframe vertices which are not corners, then welds lines left with
 * no corner relation. Groups are the connected parts of a graph of lines built over the wireframe.
 * Each group gets a new line whose mesh joins the members' meshes on their unique vertices. The
 * vertex and edge mappings, attributes, metadata and corner relations move onto the new line, and
 * the wireframe edges and component mappings are then switched to it.
 */
#include <quarn/conversion/identification/detail/corners_lines_identifier_impl.h>

#include <algorithm>
#include <any>

#include <absl/container/inlined_vector.h>

#include <quarn/basic/concat.h>
#include <quarn/conversion/common/quarn_conversion_exception.h>
#include <quarn/conversion/common/unset_uuid.h>
#include <quarn/conversion/identification/map_old_to_new_mesh.h>
#include <quarn/conversion/identification/transfer_metadata.h>
#include <quarn/conversion/identification/transfer_relationships.h>
#include <quarn/mesh/graph.h>
#include <quarn/mesh/graph_builder.h>
#include <quarn/mesh/graph_identifier.h>

namespace quarn {
namespace internal {
namespace {
// Operation tag passed to registered_unique_vertex so that its error names this step.
constexpr char MERGE[] =
    "CornersLinesIdentifier::merge_lines_not_bounded_by_corners";

// Groups of lines joined at wireframe vertices that are no corners: the
// connected parts of a graph with one vertex per line met there.
template <typename Model>
std::vector<std::vector<uuid>> find_lines_not_bounded_by_corners(
    const CornersLinesIdentifierImpl<Model>& identifier) {
    const auto& owner = identifier.owner;
    const auto& wireframe = owner.wireframe();
    auto graph = Graph::create();
    auto graph_builder = GraphBuilder::create(*graph);
    LinkedHashMap<uuid, index_t> vertex_of;
    std::vector<uuid> line_of;
    // Returns a line's graph vertex, creating it on first sight. Its index is line_of's size, and
    // line_of grows with each created vertex, so line_of[index] gives the line back.
    const auto graph_vertex = [&](const uuid& line) {
        const auto [it, inserted] =
            vertex_of.try_emplace(line, static_cast<index_t>(line_of.size()));
        if (inserted) {
            graph_builder->create_vertex();
            line_of.push_back(line);
        }
        return it->second;
    };
    for (index_t vertex = 0; vertex < wireframe.nb_vertices(); ++vertex) {
        if (owner.is_corner(vertex)) {
            continue;
        }
        const auto& around = wireframe.edges_around_vertex(vertex);
        // A non-corner vertex must join exactly two distinct edges; any other case throws.
        if (around.size() != 2 || around[0].edge_id == around[1].edge_id) {
            throw QuarnConversionModelException(
                wireframe.point(vertex), ExceptionKind::BROKEN_EXPECTATION,
                "[ModelBuilderFromUniqueVertices::determine_border_vertices_"
                "not_on_corners] Should have two edges around this vertex");
        }
        const auto& first = owner.line_uuid(around[0].edge_id);
        const auto& second = owner.line_uuid(around[1].edge_id);
        // A vertex inside a single line, or on an edge with no line, adds no link.
        if (first == second || first == detail::unset_uuid() ||
            second == detail::unset_uuid()) {
            continue;
        }
        const auto a = graph_vertex(first);
        const auto b = graph_vertex(second);
        // Two lines meeting at several non-corner vertices get only one graph edge.
        if (!graph->edge_from_vertices(a, b)) {
            graph_builder->create_edge(a, b);
        }
    }
    detail::GraphIdentifier parts{*graph};
    parts.identify_vertices();
    std::vector<std::vector<uuid>> groups;
    // Example: A meets B at one non-corner vertex and B meets C at another, giving the group {A,
    // B, C}. A line meeting no other line at a non-corner vertex has no graph vertex and is in no
    // group.
    for (const auto& part : parts.identified_connected_vertices()) {
        groups.emplace_back();
        for (const auto vertex : part) {
            groups.back().push_back(line_of[vertex]);
        }
    }
    return groups;
}

// Builds the mesh of `new_line` from `old_lines`: old vertices on one
// unique vertex become one new vertex, each old edge a new edge of the
// same orientation.
template <typename Model>
void create_edged_curve_mesh(CornersLinesIdentifierImpl<Model>& identifier,
                             const UuidSet& initial_lines, const uuid& new_line,
                             absl::Span<const uuid> old_lines) {
    const auto& model = identifier.model;
    auto& builder = identifier.builder;
    auto& mappings = identifier.mappings;
    auto mesh = builder.line_mesh_builder(new_line);
    const auto& new_mesh = model.line(new_line).mesh();
    const auto new_id = model.line(new_line).component_id();
    // Shared across the old lines, so a unique vertex where two of them meet yields one new
    // vertex. Example: A with edge (0,1) and B with edge (0,1), where A's vertex 1 and B's vertex
    // 0 share a unique vertex, give three new vertices and two edges.
    NewVertexOf new_vertex_of;
    for (const auto& old : old_lines) {
        const auto& line = model.line(old);
        const auto& old_mesh = line.mesh();
        const auto old_id = line.component_id();
        const bool initial = initial_lines.contains(old);
        std::vector<index_t> vertex_old2new(old_mesh.nb_vertices(), NO_ID);
        std::vector<index_t> edge_old2new(old_mesh.nb_edges(), NO_ID);
        // Memoized per old line: the first call on a vertex finds or creates its new vertex and
        // records the mapping; later calls return the stored index.
        const auto image = [&](index_t vertex) {
            if (vertex_old2new[vertex] != NO_ID) {
                return vertex_old2new[vertex];
            }
            const auto unique_vertex =
                registered_unique_vertex(model, old_id, vertex, MERGE);
            auto it = new_vertex_of.find(unique_vertex);
            if (it == new_vertex_of.end()) {
                const auto created = mesh->create_point(old_mesh.point(vertex));
                builder.set_unique_vertex({new_id, created}, unique_vertex);
                it = new_vertex_of
                         .emplace(unique_vertex, MeshVertex{new_line, created})
                         .first;
            }
            map_old_to_new_mesh_vertices({old, vertex}, it->second,
                                         mappings.mesh_vertices.lines, initial);
            return vertex_old2new[vertex] = it->second.vertex;
        };
        for (index_t edge = 0; edge < old_mesh.nb_edges(); ++edge) {
            const auto& ends = old_mesh.edge_vertices(edge);
            const auto first = image(ends[0]);
            const auto second = image(ends[1]);
            edge_old2new[edge] = mesh->create_edge(first, second);
            map_old_to_new_mesh_elements({old, edge},
                                         {new_line, edge_old2new[edge]},
                                         mappings.mesh_elements.lines, initial);
        }
        // Only vertices reached by an edge have an entry in vertex_old2new; the others are still
        // NO_ID here.
        new_mesh.vertex_attribute_manager().import(
            old_mesh.vertex_attribute_manager(), vertex_old2new);
        new_mesh.edge_attribute_manager().import(
            old_mesh.edge_attribute_manager(), edge_old2new);
    }
    // Runs after all old lines, once new_vertex_of is complete, so an edgeless vertex of one line
    // can find a new vertex created from another.
    for (const auto& old : old_lines) {
        map_unused_vertices(identifier, initial_lines.contains(old),
                            model.line(old), new_vertex_of);
    }
}

template <typename Model>
void merge_lines(CornersLinesIdentifierImpl<Model>& identifier,
                 const UuidSet& initial_lines,
                 absl::Span<const uuid> old_lines) {
    const auto& model = identifier.model;
    auto& builder = identifier.builder;
    // Order matters: the mesh must exist before the wireframe edges are updated, and
    // replace_components comes last with Relationships::move, after the corner relations were
    // taken over explicitly.
    const auto new_line = builder.add_line();
    create_edged_curve_mesh(identifier, initial_lines, new_line, old_lines);
    transfer_line_metadata(model, builder, new_line, old_lines);
    transfer_corner_line_relationships(identifier, new_line, old_lines);
    update_wireframe_edges(identifier, new_line);
    replace_components<ComponentKind::line>(model, builder, identifier.mappings,
                                            initial_lines, old_lines, new_line,
                                            Relationships::move);
}
} // namespace

template <typename Model>
void transfer_corner_line_relationships(
    CornersLinesIdentifierImpl<Model>& identifier, const uuid& new_line,
    absl::Span<const uuid> old_lines) {
    const auto& model = identifier.model;
    // How often each corner appears among the old lines' boundaries, in order of first sight.
    absl::InlinedVector<std::pair<uuid, index_t>, 2> counts;
    for (const auto& old : old_lines) {
        for (const auto& corner : model.boundaries(model.line(old))) {
            const auto it = std::find_if(counts.begin(), counts.end(),
                                         [&corner](const auto& entry) {
                                             return entry.first == corner.id();
                                         });
            if (it == counts.end()) {
                counts.emplace_back(corner.id(), 1);
            } else {
                ++it->second;
            }
        }
    }
    const auto& line = model.line(new_line);
    // Example: members bounded by {c1} and {c2} give two entries of count 1 and pass, but a third
    // distinct corner throws. The new line's first point, if it has one, goes into the exception.
    if (counts.size() > 2) {
        std::any data;
        if (line.mesh().nb_vertices() != 0) {
            data = line.mesh().point(0);
        }
        throw QuarnConversionModelException(
            data, ExceptionKind::BROKEN_EXPECTATION,
            concat("[ModelBuilderFromUniqueVertices::transfer_line_surface_"
                   "relationships] More than 2 corners to transfer on the "
                   "new line is not possible (here ",
                   counts.size(), ")"));
    }
    for (const auto& [corner_id, count] : counts) {
        const auto& corner = model.corner(corner_id);
        // A single corner may be counted at most twice across the old lines.
        if (count > 2) {
            throw QuarnConversionModelException(
                corner.mesh().point(0), ExceptionKind::BROKEN_EXPECTATION,
                "[ModelBuilderFromUniqueVertices::transfer_line_surface_"
                "relationships] More than 2 corner occurences on the old "
                "lines should not happen");
        }
        if (!model.is_boundary(corner, line)) {
            identifier.builder.add_corner_line_boundary_relationship(corner,
                                                                     line);
        }
    }
}

template <typename Model>
void merge_lines_not_bounded_by_corners(
    CornersLinesIdentifierImpl<Model>& identifier,
    const UuidSet& initial_lines) {
    // Each merge adds one line and replaces its whole group before the next group is handled.
    for (const auto& group : find_lines_not_bounded_by_corners(identifier)) {
        merge_lines(identifier, initial_lines, group);
    }
    std::vector<uuid> closed;
    const auto& model = identifier.model;
    // Lines with neither a boundary nor an internal corner are collected first, then handed to
    // merge_close_line_without_corner. That function welds vertices sharing a unique vertex and
    // returns at once when vertex and edge counts already match.
    for (const auto& line : model.lines()) {
        if (model.nb_boundaries(line.id()) == 0 &&
            model.nb_internals(line.id()) == 0) {
            closed.push_back(line.id());
        }
    }
    for (const auto& line : closed) {
        merge_close_line_without_corner(identifier, initial_lines, line);
    }
}

// Instantiates both entry points for Section and BRep.
#define QUARN_INSTANTIATE_LINE_MERGING(Model)                                  \
    template void transfer_corner_line_relationships(                          \
        CornersLinesIdentifierImpl<Model>&, const uuid&,                       \
        absl::Span<const uuid>);                                               \
    template void merge_lines_not_bounded_by_corners(                          \
        CornersLinesIdentifierImpl<Model>&, const UuidSet&)

QUARN_INSTANTIATE_LINE_MERGING(Section);
QUARN_INSTANTIATE_LINE_MERGING(BRep);
} // namespace internal
} // namespace quarn
