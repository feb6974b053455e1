#include <quarn/conversion/identification/detail/surface_identification.h>

#include <utility>
#include <vector>

#include <quarn/conversion/identification/map_old_to_new_mesh.h>
#include <quarn/conversion/identification/transfer_metadata.h>
#include <quarn/conversion/identification/transfer_relationships.h>
#include <quarn/mesh/surface_identifier.h>

namespace quarn {
namespace internal {
namespace {
// Replaces one surface by one new surface per connected part of its mesh.
template <typename Model>
class SurfacePartsCopier {
public:
    SurfacePartsCopier(SurfaceIdentificationState<Model>& state,
                       const Surface<Model::dim>& surface,
                       const LinePolygonEdges& on_lines)
        : state_(state), old_(surface.id()), mesh_(surface.mesh()),
          on_lines_(on_lines),
          uniques_(surface_unique_vertices(state.model, surface)),
          initial_(state.is_initial(old_)), image_(mesh_.nb_vertices(), NO_ID),
          part_of_image_(mesh_.nb_vertices(), NO_ID),
          old_vertices_(state.vertex_mapping, old_, mesh_.nb_vertices()),
          old_polygons_(state.element_mapping, old_, mesh_.nb_polygons()) {}

    void copy_parts(const std::vector<std::vector<index_t>>& parts) {
        const auto& model = state_.model;
        const auto& surface = model.surface(old_);
        reserve_mappings();
        const auto on_lines = lines_by_part(parts);
        for (index_t part = 0; part < parts.size(); ++part) {
            const uuid id = state_.builder.add_surface(surface.mesh_type());
            transfer_surface_metadata(model, state_.builder, id, {old_});
            state_.surface_mapping.map(old_, id);
            const auto& new_surface = model.surface(id);
            copy_part(new_surface, part, parts[part]);
            const auto& part_on_lines = on_lines[part];
            add_line_surface_relationships(state_, new_surface, part_on_lines);
            // Recomputed adjacency joins the sides of a line ending inside
            // the part again: cut it, so that the final split still cuts
            // there.
            unset_adjacency_on_lines(state_, new_surface, part_on_lines);
            transfer_relationships(model, state_.builder, surface, new_surface);
        }
        remove_replaced_surface(state_, old_);
    }

private:
    // The polygon edges on lines of each part, numbered as in its copy:
    // polygon i of the copy of part k is parts[k][i], with the same local
    // edges. One pass over the polygons, however many parts.
    std::vector<LinePolygonEdges>
    lines_by_part(const std::vector<std::vector<index_t>>& parts) const {
        std::vector<LinePolygonEdges> by_part(parts.size());
        if (on_lines_.empty()) {
            return by_part;
        }
        // Part and rank in the part of every old polygon.
        std::vector<std::pair<index_t, index_t>> place(mesh_.nb_polygons(),
                                                       {NO_ID, NO_ID});
        for (index_t part = 0; part < parts.size(); ++part) {
            for (index_t rank = 0; rank < parts[part].size(); ++rank) {
                place[parts[part][rank]] = {part, rank};
            }
        }
        for (const auto& on_line : on_lines_) {
            const auto [part, rank] = place[on_line.polygon_edge.polygon_id];
            if (part != NO_ID) {
                by_part[part].push_back(
                    {{rank, on_line.polygon_edge.edge_id}, on_line.line});
            }
        }
        return by_part;
    }

    // Every polygon and vertex of an initial surface gets an entry: room
    // made at once spares the growing tables their rehashing.
    void reserve_mappings() {
        if (!initial_) {
            return;
        }
        auto& elements = state_.element_mapping;
        elements.reserve(elements.size_in() + mesh_.nb_polygons());
        auto& vertices = state_.vertex_mapping;
        vertices.reserve(vertices.size_in() + mesh_.nb_vertices());
    }

    void copy_part(const Surface<Model::dim>& new_surface, index_t part,
                   const std::vector<index_t>& polygons) {
        auto mesh_builder =
            state_.builder.surface_mesh_builder(new_surface.id());
        const auto& new_mesh = new_surface.mesh();
        const auto base = new_mesh.nb_vertices();
        auto& vertex_source = vertex_source_;
        auto& polygon_source = polygon_source_;
        auto& vertex_batch = vertex_batch_;
        auto& polygon_batch = polygon_batch_;
        vertex_source.clear();
        polygon_source.assign(polygons.begin(), polygons.end());
        vertex_batch.clear();
        polygon_batch.clear();
        // The copy numbers the vertices in the order the part's polygons
        // first use them, then the whole part is created at once.
        const auto copy_vertex = [&](index_t vertex) {
            if (part_of_image_[vertex] != part) {
                part_of_image_[vertex] = part;
                image_[vertex] =
                    base + static_cast<index_t>(vertex_source.size());
                vertex_source.push_back(vertex);
            }
            return image_[vertex];
        };
        const auto tables = mesh_.polygon_tables();
        auto& offsets = part_offsets_;
        auto& vertices = part_vertices_;
        offsets.assign(1, 0);
        vertices.clear();
        for (const auto polygon : polygons) {
            for (const auto vertex : tables.polygon_vertices(polygon)) {
                vertices.push_back(copy_vertex(vertex));
            }
            offsets.push_back(static_cast<index_t>(vertices.size()));
        }
        if (part == 0) {
            // Vertices of no polygon belong to no part: the first part
            // keeps them, so that no vertex is lost.
            for (index_t vertex = 0; vertex < mesh_.nb_vertices(); ++vertex) {
                if (mesh_.is_vertex_isolated(vertex)) {
                    copy_vertex(vertex);
                }
            }
        }
        auto& points = part_points_;
        points.clear();
        points.reserve(vertex_source.size());
        vertex_batch.reserve(vertex_source.size());
        for (const auto vertex : vertex_source) {
            points.push_back(mesh_.point(vertex));
            vertex_batch.emplace_back(
                MeshVertex{old_, vertex},
                MeshVertex{new_surface.id(), image_[vertex]});
        }
        mesh_builder->create_points(points);
        for (const auto vertex : vertex_source) {
            state_.builder.set_unique_vertex(
                {new_surface.component_id(), image_[vertex]}, uniques_[vertex]);
        }
        const auto first = mesh_builder->create_polygons(offsets, vertices);
        polygon_batch.reserve(polygons.size());
        for (index_t rank = 0; rank < polygons.size(); ++rank) {
            polygon_batch.emplace_back(
                MeshElement{old_, polygons[rank]},
                MeshElement{new_surface.id(), first + rank});
        }
        map_old_to_new_mesh_vertices(vertex_batch, state_.vertex_mapping,
                                     old_vertices_, initial_);
        map_old_to_new_mesh_elements(polygon_batch, state_.element_mapping,
                                     old_polygons_, initial_);
        mesh_builder->compute_polygon_adjacencies();
        new_mesh.vertex_attribute_manager().import(
            mesh_.vertex_attribute_manager(),
            absl::Span<const index_t>{vertex_source});
        new_mesh.polygon_attribute_manager().import(
            mesh_.polygon_attribute_manager(),
            absl::Span<const index_t>{polygon_source});
    }

    SurfaceIdentificationState<Model>& state_;
    const uuid old_;
    const SurfaceMesh<Model::dim>& mesh_;
    const LinePolygonEdges& on_lines_;
    const std::vector<index_t> uniques_;
    const bool initial_;
    // Old vertex to its copy in the part of part_of_image_.
    std::vector<index_t> image_;
    std::vector<index_t> part_of_image_;
    // The lists of the part being copied, kept from part to part so that
    // their memory is reused: new vertex to old vertex, new polygon to old
    // polygon, and the mapping links of both.
    std::vector<index_t> vertex_source_;
    std::vector<index_t> polygon_source_;
    std::vector<std::pair<MeshVertex, MeshVertex>> vertex_batch_;
    std::vector<std::pair<MeshElement, MeshElement>> polygon_batch_;
    // The copy's points and polygons (offsets and vertices), created at
    // once.
    std::vector<Point<Model::dim>> part_points_;
    std::vector<index_t> part_offsets_;
    std::vector<index_t> part_vertices_;
    // Read before the first copy: copying makes no old key an output.
    const ComponentMappingKeys<MeshVertex> old_vertices_;
    const ComponentMappingKeys<MeshElement> old_polygons_;
};
} // namespace

template <typename Model>
void split_surfaces_into_connected_parts(
    SurfaceIdentificationState<Model>& state) {
    // Each surface's polygon edges on lines are listed once: the parts'
    // copies take theirs from the list.
    std::vector<std::pair<uuid, LinePolygonEdges>> surfaces;
    for (const auto& surface : state.model.surfaces()) {
        auto on_lines = polygon_edges_on_lines(state, surface);
        add_line_surface_relationships(state, surface, on_lines);
        surfaces.emplace_back(surface.id(), std::move(on_lines));
    }
    for (const auto& [id, on_lines] : surfaces) {
        const auto& surface = state.model.surface(id);
        state.builder.surface_mesh_builder(id)->compute_polygon_adjacencies();
        unset_adjacency_on_lines(state, surface, on_lines);
        ::quarn::detail::SurfaceIdentifier<Model::dim> identifier{
            surface.mesh()};
        if (identifier.identify_polygons() < 2) {
            continue;
        }
        SurfacePartsCopier<Model>{state, surface, on_lines}.copy_parts(
            identifier.identified_connected_polygons());
    }
}

template void
split_surfaces_into_connected_parts(SurfaceIdentificationState<Section>&);
template void
split_surfaces_into_connected_parts(SurfaceIdentificationState<BRep>&);
} // namespace internal
} // namespace quarn
