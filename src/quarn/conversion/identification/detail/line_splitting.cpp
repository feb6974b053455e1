/*
 * Cuts lines at the wireframe's corners and sets which corners bound a line or lie inside it. For
 * each line, the splitter finds the corner vertices and the edge-end count on each unique vertex.
 * It then leaves the line as it is, opens it at its single corner, makes two corners its
 * boundaries, or replaces it by one new line per piece. Replaced lines leave the wireframe and the
 * mappings only after all lines are handled, and only then are the new lines added.
 * repair_line_corner_relationships resets corner-line relations from wireframe edge counts.
 */
#include <quarn/conversion/identification/detail/corners_lines_identifier_impl.h>

#include <algorithm>

#include <absl/container/inlined_vector.h>

#include <quarn/basic/generic_mapping.h>
#include <quarn/conversion/common/unset_uuid.h>
#include <quarn/conversion/identification/map_old_to_new_mesh.h>
#include <quarn/conversion/identification/transfer_metadata.h>
#include <quarn/conversion/identification/transfer_relationships.h>
#include <quarn/mesh/detail/connected_parts.h>

namespace quarn {
namespace internal {
namespace {
// Operation tag passed to registered_unique_vertex so that its error names this step.
constexpr char SPLIT[] = "CornersLinesIdentifier::split_lines_by_corners";

// Cuts the lines of a model at the corners of the wireframe.
template <typename Model>
class LineSplitter {
    using LineType = Line<Model::dim>;

public:
    LineSplitter(CornersLinesIdentifierImpl<Model>& identifier,
                 const UuidSet& initial_lines)
        : identifier_(identifier), model_(identifier.model),
          builder_(identifier.builder), initial_lines_(initial_lines) {}

    // Removals and additions wait until every line is processed. The replaced lines' wireframe
    // edges are removed and their mapping outputs erased before the new lines join the wireframe.
    void split(absl::Span<const uuid> lines) {
        for (const auto& id : lines) {
            split_line_at_corners(model_.line(id));
        }
        identifier_.owner.remove_lines_edges(removed_);
        for (const auto& id : removed_) {
            remove_mapped_component<ComponentKind::line>(
                model_, builder_, identifier_.mappings, id,
                ComponentOutputs::erase);
        }
        for (const auto& id : created_) {
            add_line_to_wireframe(identifier_, id);
        }
    }

private:
    void split_line_at_corners(const LineType& line) {
        const auto& mesh = line.mesh();
        const auto id = line.component_id();
        // Keyed by mesh vertex and holding the corner's uuid; corner lookups by mesh vertex below
        // rely on this.
        LineCorners corners;
        // Number of edge ends on each unique vertex of the line.
        absl::flat_hash_map<index_t, index_t> valences;
        index_t nb_used_vertices = 0;
        for (index_t vertex = 0; vertex < mesh.nb_vertices(); ++vertex) {
            const auto nb_ends = mesh.edges_around_vertex(vertex).size();
            if (nb_ends == 0) {
                // An unused curve vertex: no part of any piece.
                continue;
            }
            ++nb_used_vertices;
            const auto unique_vertex =
                registered_unique_vertex(model_, id, vertex, SPLIT);
            // Keyed by unique vertex, so two mesh vertices on one unique vertex add up. A line
            // that returns to its start through a second vertex gets 2 there, not two ends of 1.
            valences[unique_vertex] += static_cast<index_t>(nb_ends);
            const auto wireframe_vertex =
                identifier_.owner.wireframe_vertex_id(unique_vertex);
            if (!wireframe_vertex) {
                // Only zero-length edges touch it.
                continue;
            }
            if (const auto corner =
                    identifier_.owner.corner_uuid(*wireframe_vertex)) {
                corners.emplace(vertex, *corner);
            }
        }
        if (has_separate_pieces(mesh, corners)) {
            // Cut into one line per piece, whatever the corners say, so that
            // loops no corner separates do not stay in one line.
            split_line(line, corners);
            removed_.push_back(line.id());
            return;
        }
        if (corners.empty()) {
            return;
        }
        // With one corner, a line whose used vertex count equals its edge count is opened at the
        // corner: a loop of 4 vertices and 4 edges is opened, an open path of 4 vertices and 3
        // edges is not. Either way, the corner's relation is then replaced by an internal one.
        if (corners.size() == 1) {
            const auto [vertex, corner_id] = *corners.begin();
            if (nb_used_vertices == mesh.nb_edges()) {
                split_closed_line_by_corner(line, vertex);
            }
            const auto& corner = model_.corner(corner_id);
            builder_.remove_relation(corner_id, line.id());
            builder_.add_corner_line_internal_relationship(corner, line);
            return;
        }
        // Examples by valence: {1, 2, 1} with corners on both 1s keeps the line and makes both
        // corners boundaries. Any valence above 2, a count of corners other than two, or no
        // valence of 1 sends the line to split_line.
        const auto branches =
            std::any_of(valences.begin(), valences.end(),
                        [](const auto& entry) { return entry.second > 2; });
        const auto has_end =
            std::any_of(valences.begin(), valences.end(),
                        [](const auto& entry) { return entry.second == 1; });
        if (branches || corners.size() != 2 || !has_end) {
            split_line(line, corners);
            removed_.push_back(line.id());
            return;
        }
        // An open unbranched line between two corners: its ends.
        for (const auto& [vertex, corner_id] : corners) {
            const auto& corner = model_.corner(corner_id);
            if (!model_.is_boundary(corner, line)) {
                builder_.add_corner_line_boundary_relationship(corner, line);
            }
        }
    }

    // Tells whether the edges of `mesh` make several connected pieces,
    // each of which its cut can walk: a piece with a corner vertex, or a
    // loop (every vertex on two edges). A line holding a piece without
    // corner that is not a loop is left to the steps below.
    static bool has_separate_pieces(const EdgedCurve<Model::dim>& mesh,
                                    const LineCorners& corners) {
        // Joins the two ends of every edge. Example: two disjoint loops without corners give two
        // pieces and return true, one open path gives one piece and false, and any open piece
        // without a corner returns false at once.
        detail::ConnectedParts parts{mesh.nb_vertices()};
        for (index_t e = 0; e < mesh.nb_edges(); ++e) {
            const auto& ends = mesh.edge_vertices(e);
            parts.join(ends[0], ends[1]);
        }
        index_t nb_pieces = 0;
        for (const auto& part : parts.parts()) {
            if (mesh.edges_around_vertex(part.front()).empty()) {
                // An unused vertex, alone in its part.
                continue;
            }
            bool loop = true;
            bool has_corner = false;
            for (const auto vertex : part) {
                loop = loop && mesh.edges_around_vertex(vertex).size() == 2;
                has_corner = has_corner || corners.contains(vertex);
            }
            if (!loop && !has_corner) {
                return false;
            }
            ++nb_pieces;
        }
        return nb_pieces > 1;
    }

    // new_vertex_of is shared by all pieces: for each unique vertex it keeps the first piece's
    // vertex, and map_unused_vertices later sends the old line's edgeless vertices there.
    void split_line(const LineType& line, const LineCorners& corners) {
        const bool initial = initial_lines_.contains(line.id());
        NewVertexOf new_vertex_of;
        for (const auto& piece : determine_line_splits(line.mesh(), corners)) {
            const auto new_id = builder_.add_line();
            const auto& new_line = model_.line(new_id);
            transfer_line_metadata(model_, builder_, new_id, {line.id()});
            created_.push_back(new_id);
            map_replaced_component<ComponentKind::line, Model>(
                identifier_.mappings, initial_lines_, line.id(), new_id);
            transfer_line_mesh(line, initial, new_line, piece, new_vertex_of);
            // Only open pieces take the corners at their two ends as boundaries.
            if (!piece.closed) {
                add_corner_boundary_relationships(new_line, piece, corners);
            }
            transfer_relationships(model_, builder_, line, new_line);
        }
        map_unused_vertices(identifier_, initial, line, new_vertex_of);
    }

    // Builds the mesh of `new_line` from a piece of `old_line`: vertex k
    // and edge k of the new mesh are the k-th of the piece.
    void transfer_line_mesh(const LineType& old_line, bool old_is_initial,
                            const LineType& new_line, const LinePiece& piece,
                            NewVertexOf& new_vertex_of) {
        const auto& old_mesh = old_line.mesh();
        const auto old_id = old_line.component_id();
        const auto new_id = new_line.component_id();
        auto mesh = builder_.line_mesh_builder(new_line.id());
        auto& mappings = identifier_.mappings;
        // A piece ending where it started holds that vertex twice.
        GenericMapping<index_t> vertex_mapping;
        for (index_t k = 0; k < piece.vertices.size(); ++k) {
            const auto old_vertex = piece.vertices[k];
            mesh->create_point(old_mesh.point(old_vertex));
            const auto unique_vertex =
                registered_unique_vertex(model_, old_id, old_vertex, SPLIT);
            builder_.set_unique_vertex({new_id, k}, unique_vertex);
            new_vertex_of.try_emplace(unique_vertex,
                                      MeshVertex{new_line.id(), k});
            vertex_mapping.map(old_vertex, k);
            map_old_to_new_mesh_vertices(
                {old_line.id(), old_vertex}, {new_line.id(), k},
                mappings.mesh_vertices.lines, old_is_initial);
        }
        new_line.mesh().vertex_attribute_manager().import(
            old_mesh.vertex_attribute_manager(), vertex_mapping);
        // Edges outside this piece stay NO_ID in the table given to the attribute import.
        std::vector<index_t> edge_old2new(old_mesh.nb_edges(), NO_ID);
        const auto nb_vertices = static_cast<index_t>(piece.vertices.size());
        // For an open piece of n vertices and n - 1 edges the modulo never wraps: vertices [4, 5,
        // 6] with two edges give (0, 1) and (1, 2). Only a piece with as many edges as vertices
        // gets a closing edge back to 0.
        for (index_t k = 0; k < piece.edges.size(); ++k) {
            const auto new_edge = mesh->create_edge(k, (k + 1) % nb_vertices);
            edge_old2new[piece.edges[k]] = new_edge;
            map_old_to_new_mesh_elements(
                {old_line.id(), piece.edges[k]}, {new_line.id(), new_edge},
                mappings.mesh_elements.lines, old_is_initial);
        }
        new_line.mesh().edge_attribute_manager().import(
            old_mesh.edge_attribute_manager(), edge_old2new);
    }

    void add_corner_boundary_relationships(const LineType& line,
                                           const LinePiece& piece,
                                           const LineCorners& corners) {
        // corners.at requires both ends of an open piece to be corner vertices. A piece that
        // starts and ends on the same vertex adds its corner once.
        const auto add = [&](index_t vertex) {
            const auto& corner = model_.corner(corners.at(vertex));
            if (!model_.is_boundary(corner, line)) {
                builder_.add_corner_line_boundary_relationship(corner, line);
            }
        };
        add(piece.vertices.front());
        if (piece.vertices.back() != piece.vertices.front()) {
            add(piece.vertices.back());
        }
    }

    // Opens a closed line at `vertex`: its second edge end there moves to a
    // copy of the vertex, so the line runs from the vertex to its copy.
    void split_closed_line_by_corner(const LineType& line, index_t vertex) {
        const auto& mesh = line.mesh();
        const auto around = mesh.edges_around_vertex(vertex);
        // With fewer than two edge ends on the vertex, there is no second end to move.
        if (around.size() < 2) {
            return;
        }
        auto mesh_builder = builder_.line_mesh_builder(line.id());
        const auto copy = mesh_builder->create_point(mesh.point(vertex));
        const auto id = line.component_id();
        // The copy takes the vertex's unique vertex and attribute values before the second edge is
        // moved onto it.
        builder_.set_unique_vertex(
            {id, copy}, registered_unique_vertex(model_, id, vertex, SPLIT));
        mesh.vertex_attribute_manager().assign_attribute_value(vertex, copy);
        mesh_builder->set_edge_vertex(around[1], copy);

        // Both the vertex and its copy stand for what the vertex stood for.
        auto& mapping = identifier_.mappings.mesh_vertices.lines;
        const MeshVertex old_vertex{line.id(), vertex};
        const bool initial = initial_lines_.contains(line.id());
        // An initial vertex not yet in the mapping is first mapped to itself, so the next call
        // leaves it mapping to both itself and the copy, not only to the copy.
        if (initial && !mapping.has_mapping_output(old_vertex) &&
            !mapping.has_mapping_input(old_vertex)) {
            mapping.map(old_vertex, old_vertex);
        }
        map_old_to_new_mesh_vertices(old_vertex, {line.id(), copy}, mapping,
                                     initial);
    }

    CornersLinesIdentifierImpl<Model>& identifier_;
    const Model& model_;
    ModelBuilder<Model>& builder_;
    const UuidSet& initial_lines_;
    // Filled while lines are processed and read by split only once every line is done.
    std::vector<uuid> created_;
    std::vector<uuid> removed_;
};
} // namespace

template <typename Model>
void split_lines_by_corners(CornersLinesIdentifierImpl<Model>& identifier,
                            const UuidSet& initial_lines,
                            absl::Span<const uuid> lines) {
    LineSplitter<Model>{identifier, initial_lines}.split(lines);
}

template <typename Model>
void repair_line_corner_relationships(
    CornersLinesIdentifierImpl<Model>& identifier) {
    const auto& owner = identifier.owner;
    const auto& model = identifier.model;
    auto& builder = identifier.builder;
    const auto& wireframe = owner.wireframe();
    // Example: a corner with two wireframe edges of line L and one of line M makes M bounded by it
    // and L holding it inside. Each existing relation is removed first, so it is replaced rather
    // than doubled.
    for (index_t vertex = 0; vertex < wireframe.nb_vertices(); ++vertex) {
        const auto corner_id = owner.corner_uuid(vertex);
        if (!corner_id) {
            continue;
        }
        // Wireframe edges of each line around the corner, in edge order.
        absl::InlinedVector<std::pair<uuid, index_t>, 4> counts;
        for (const auto& end : wireframe.edges_around_vertex(vertex)) {
            const auto& line = owner.line_uuid(end.edge_id);
            if (line == detail::unset_uuid()) {
                continue;
            }
            const auto it = std::find_if(
                counts.begin(), counts.end(),
                [&line](const auto& entry) { return entry.first == line; });
            if (it == counts.end()) {
                counts.emplace_back(line, 1);
            } else {
                ++it->second;
            }
        }
        const auto& corner = model.corner(*corner_id);
        for (const auto& [line_id, count] : counts) {
            const auto& line = model.line(line_id);
            builder.remove_relation(*corner_id, line_id);
            if (count == 1) {
                builder.add_corner_line_boundary_relationship(corner, line);
            } else {
                builder.add_corner_line_internal_relationship(corner, line);
            }
        }
    }
}

template void split_lines_by_corners(CornersLinesIdentifierImpl<Section>&,
                                     const UuidSet&, absl::Span<const uuid>);
template void split_lines_by_corners(CornersLinesIdentifierImpl<BRep>&,
                                     const UuidSet&, absl::Span<const uuid>);
template void
repair_line_corner_relationships(CornersLinesIdentifierImpl<Section>&);
template void
repair_line_corner_relationships(CornersLinesIdentifierImpl<BRep>&);
} // namespace internal
} // namespace quarn
