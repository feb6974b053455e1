/*
 * Fuses each group of duplicated lines into one new line. A group's fusion object creates the new
 * line when it is built and copies the first member's mesh into it. It gives the copy the first
 * member's unique vertices and indexes the copy's vertices and edges by unique vertex. It then
 * maps every member's vertices and edges onto the copy through those indexes. The new line
 * collects the members' metadata and relations before the wireframe edges and the component
 * mappings are switched to it.
 */
#include <quarn/conversion/identification/detail/corners_lines_identifier_impl.h>

#include <algorithm>
#include <cstdint>

#include <quarn/conversion/identification/find_duplicated_components.h>
#include <quarn/conversion/identification/map_old_to_new_mesh.h>
#include <quarn/conversion/identification/transfer_metadata.h>
#include <quarn/conversion/identification/transfer_relationships.h>
#include <quarn/mesh/edged_curve_builder.h>

namespace quarn {
namespace internal {
namespace {
// Order-free key of an edge by its two unique vertices: the smaller goes in the upper 32 bits, so
// edge_key(7, 3) and edge_key(3, 7) both give (3 << 32) | 7.
std::uint64_t edge_key(index_t first, index_t second) {
    const auto [low, high] = std::minmax(first, second);
    return (std::uint64_t{low} << 32) | high;
}

// Replaces a group of duplicated lines by one line with a copy of the
// first line's mesh and the relations of every member.
template <typename Model>
class DuplicatedLinesFusion {
    using LineType = Line<Model::dim>;

public:
    // Adds the new line right away; first_ is the group's front member, whose mesh is the one
    // copied, so the group must not be empty.
    DuplicatedLinesFusion(CornersLinesIdentifierImpl<Model>& identifier,
                          const UuidSet& initial_lines,
                          absl::Span<const uuid> group)
        : identifier_(identifier), model_(identifier.model),
          builder_(identifier.builder), initial_lines_(initial_lines),
          group_(group), first_(model_.line(group.front())),
          new_id_(builder_.add_line()), new_line_(model_.line(new_id_)) {}

    // The clone must come first, since register_vertices and map_line both walk the new line's
    // mesh, and register_vertices must run before map_line, which only reads the indexes it fills.
    void fuse() {
        builder_.update_line_mesh(new_line_, first_.mesh().clone());
        builder_.line_mesh_builder(new_id_)->set_id(uuid{});
        register_vertices();
        for (const auto& old : group_) {
            map_line(model_.line(old));
        }
        transfer_line_metadata(model_, builder_, new_id_, group_);
        // The union of the members' relations: a duplicate may bound
        // another surface or sit in another collection than the first.
        for (const auto& old : group_) {
            const auto& line = model_.line(old);
            for (const auto& corner : model_.boundaries(line)) {
                if (!model_.is_boundary(corner, new_line_)) {
                    builder_.add_corner_line_boundary_relationship(corner,
                                                                   new_line_);
                }
            }
            transfer_relationships(model_, builder_, line, new_line_);
        }
        update_wireframe_edges(identifier_, new_id_);
        // Relationships::leave, as the loop above already gave the new line every member's
        // relations; merge_lines passes move instead.
        replace_components<ComponentKind::line>(
            model_, builder_, identifier_.mappings, initial_lines_, group_,
            new_id_, Relationships::leave);
    }

private:
    // The new mesh is a clone, so new vertex v stands where the first line's vertex v did and
    // takes that vertex's unique vertex. Vertices with no unique vertex stay unregistered; when a
    // unique vertex comes up twice, try_emplace keeps the lowest new vertex, and the same holds
    // for edges.
    void register_vertices() {
        const auto& mesh = new_line_.mesh();
        const auto first_id = first_.component_id();
        const auto new_id = new_line_.component_id();
        for (index_t vertex = 0; vertex < mesh.nb_vertices(); ++vertex) {
            const auto unique_vertex = model_.unique_vertex({first_id, vertex});
            if (unique_vertex == NO_ID) {
                continue;
            }
            builder_.set_unique_vertex({new_id, vertex}, unique_vertex);
            new_vertex_of_.try_emplace(unique_vertex, vertex);
        }
        // Unique vertices are read back from the new line, just set above, so the keys match those
        // computed for the other members.
        for (index_t edge = 0; edge < mesh.nb_edges(); ++edge) {
            const auto& ends = mesh.edge_vertices(edge);
            new_edge_of_.try_emplace(
                edge_key(model_.unique_vertex({new_id, ends[0]}),
                         model_.unique_vertex({new_id, ends[1]})),
                edge);
        }
    }

    // Maps every vertex and edge of `line` once: those of the first line
    // to their copies, those of the others to the first new vertex (edge)
    // on the same unique vertex (vertices).
    void map_line(const LineType& line) {
        // The first line maps index for index onto its clone; any other member's vertex or edge
        // with no counterpart in the indexes is left without a mapping.
        const bool is_first = line.id() == first_.id();
        const bool initial = initial_lines_.contains(line.id());
        const auto& mesh = line.mesh();
        const auto id = line.component_id();
        auto& mappings = identifier_.mappings;
        for (index_t vertex = 0; vertex < mesh.nb_vertices(); ++vertex) {
            auto target = is_first ? vertex : NO_ID;
            if (!is_first) {
                const auto it =
                    new_vertex_of_.find(model_.unique_vertex({id, vertex}));
                if (it == new_vertex_of_.end()) {
                    continue;
                }
                target = it->second;
            }
            map_old_to_new_mesh_vertices({line.id(), vertex}, {new_id_, target},
                                         mappings.mesh_vertices.lines, initial);
        }
        for (index_t edge = 0; edge < mesh.nb_edges(); ++edge) {
            auto target = is_first ? edge : NO_ID;
            if (!is_first) {
                const auto& ends = mesh.edge_vertices(edge);
                const auto it = new_edge_of_.find(
                    edge_key(model_.unique_vertex({id, ends[0]}),
                             model_.unique_vertex({id, ends[1]})));
                if (it == new_edge_of_.end()) {
                    continue;
                }
                target = it->second;
            }
            map_old_to_new_mesh_elements({line.id(), edge}, {new_id_, target},
                                         mappings.mesh_elements.lines, initial);
        }
    }

    CornersLinesIdentifierImpl<Model>& identifier_;
    const Model& model_;
    ModelBuilder<Model>& builder_;
    const UuidSet& initial_lines_;
    absl::Span<const uuid> group_;
    const LineType& first_;
    // Declared before new_line_ so it is set first, since new_line_ is looked up from it in the
    // initializer list.
    const uuid new_id_;
    const LineType& new_line_;
    // Unique vertex to the first new vertex on it, and unique-vertex pair key to the first new
    // edge between them.
    absl::flat_hash_map<index_t, index_t> new_vertex_of_;
    absl::flat_hash_map<std::uint64_t, index_t> new_edge_of_;
};
} // namespace

template <typename Model>
void remove_duplicated_lines(CornersLinesIdentifierImpl<Model>& identifier,
                             const UuidSet& initial_lines) {
    const auto& model = identifier.model;
    // Each group is fully fused, adding one line and replacing its members, before the next group
    // starts.
    for (const auto& group : find_duplicated_components(model, model.lines())) {
        DuplicatedLinesFusion<Model>{identifier, initial_lines, group}.fuse();
    }
}

template void remove_duplicated_lines(CornersLinesIdentifierImpl<Section>&,
                                      const UuidSet&);
template void remove_duplicated_lines(CornersLinesIdentifierImpl<BRep>&,
                                      const UuidSet&);
} // namespace internal
} // namespace quarn
