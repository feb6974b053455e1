/*
 * Implements the checked edits of a SurfaceMesh. Methods that take indices or tables check them
 * first and throw before any storage changes. They then update the polygon storage (`polygons_`),
 * the polygon attributes and, when it exists, the edge list, in an order each method fixes so all
 * three agree. Creation runs `check_new_polygon` on each polygon and `check_room` on the totals,
 * grows the attributes to the new polygon count and registers every new polygon with the edge
 * list. Both permutations are guarded by `check_permutation`, and the class exists for dimensions
 * 2 and 3 only.
 */
#include <quarn/mesh/surface_mesh_builder.h>

#include <algorithm>
#include <string_view>

#include <quarn/basic/concat.h>
#include <quarn/basic/openquarn_exception.h>
#include <quarn/mesh/detail/surface_polygons.h>
#include <quarn/mesh/mesh_factory.h>
#include <quarn/mesh/surface_edges.h>
#include <quarn/mesh/surface_mesh.h>

namespace quarn {
namespace {
// Throws OpenQuarnMeshException (kind 0), with `prefix`, unless `old2new`
// is a permutation of 0 to nb - 1.
void check_permutation(const std::vector<index_t>& old2new, index_t nb,
                       std::string_view elements, std::string_view prefix) {
    // Every failure throws the same exception kind, with the caller's prefix put before the
    // reason.
    const auto refuse = [&](std::string_view why) {
        throw OpenQuarnMeshException({}, ExceptionKind::INVALID_INPUT,
                                     concat(prefix, why));
    };
    // The size check comes first. With exactly `nb` entries, each in range and none repeated, the
    // table must hit every index from 0 to nb - 1, so one pass proves a bijection. For example,
    // {2, 0, 2} with nb 3 fails on the second 2.
    if (old2new.size() != nb) {
        refuse(concat(old2new.size(), " new indices given for ", nb, " ",
                      elements));
    }
    std::vector<bool> taken(nb, false);
    for (const auto element : old2new) {
        if (element >= nb || taken[element]) {
            refuse(concat("Table is not a permutation: ", element,
                          " is out of range or repeated"));
        }
        taken[element] = true;
    }
}
} // namespace

template <index_t dimension>
std::unique_ptr<SurfaceMeshBuilder<dimension>>
SurfaceMeshBuilder<dimension>::create(SurfaceMesh<dimension>& mesh) {
    // The factory picks the builder from the mesh's implementation key, so a TriangulatedSurface
    // passed here still gets its own builder.
    return MeshBuilderFactory::create_builder<SurfaceMeshBuilder>(mesh);
}

template <index_t dimension>
SurfaceMeshBuilder<dimension>::SurfaceMeshBuilder(SurfaceMesh<dimension>& mesh)
    : VertexSetBuilder(mesh), MeshPointsBuilder<dimension>(mesh, *this),
      surface_(mesh) {}

template <index_t dimension>
void SurfaceMeshBuilder<dimension>::check_new_polygon(
    absl::Span<const index_t> vertices, const char* operation) const {
    const auto size = vertices.size();
    // A fixed size of 0 means any size is taken. The type check runs before the general bounds, so
    // 4 vertices on a triangulated surface report the type's message rather than the 3 to 255
    // range.
    const auto fixed = surface_.fixed_polygon_size();
    if (fixed != 0 && size != fixed) {
        throw OpenQuarnMeshException(
            {}, ExceptionKind::INVALID_INPUT,
            concat("[", operation, "] A ", surface_.type_name().get(),
                   " takes polygons of ", fixed, " vertices only, got ", size));
    }
    // These general bounds refuse 2 vertices and also 256, matching the message.
    if (size < 3 || size > NO_LID) {
        throw OpenQuarnMeshException(
            {}, ExceptionKind::INVALID_INPUT,
            concat("[", operation, "] A polygon has 3 to 255 vertices, got ",
                   size));
    }
    // The vertex count is read once. Only an out-of-range vertex reaches `check_vertex`, which
    // then throws its own "Vertex N out of range" message under `operation`.
    const auto nb_vertices = surface_.nb_vertices();
    for (const auto vertex : vertices) {
        if (vertex >= nb_vertices) {
            surface_.check_vertex(vertex, operation);
        }
    }
}

template <index_t dimension>
void SurfaceMeshBuilder<dimension>::check_room(std::size_t nb_polygons,
                                               std::size_t nb_slots,
                                               const char* operation) const {
    const auto& polygons = *surface_.polygons_;
    // Written as subtractions from NO_ID - 1, so that adding the request to the current counts
    // cannot overflow. Polygon and slot counts thus stay below NO_ID, which the class returns for
    // missing indices.
    if (nb_polygons > NO_ID - 1 - std::size_t{polygons.nb_polygons()} ||
        nb_slots > NO_ID - 1 - std::size_t{polygons.nb_slots()}) {
        throw OpenQuarnMeshException(
            {}, ExceptionKind::INVALID_INPUT,
            concat("[", operation,
                   "] Too many polygons: ", polygons.nb_polygons(),
                   " polygons of ", polygons.nb_slots(), " vertices in all"));
    }
}

template <index_t dimension>
index_t SurfaceMeshBuilder<dimension>::create_polygon(
    absl::Span<const index_t> vertices) {
    // The operation name starts each error message, so callers can tell which entry point refused.
    constexpr auto OPERATION = "SurfaceMeshBuilder::create_polygon";
    check_new_polygon(vertices, OPERATION);
    // Both checks run before storage grows, so a refusal leaves the mesh as it was.
    check_room(1, vertices.size(), OPERATION);
    const auto polygon = surface_.polygons_->create_polygon(vertices);
    // The new polygon is the last one, so its index + 1 is the new attribute element count.
    surface_.polygon_attributes_.resize(polygon + 1);
    // The edge list exists only when enabled; the new polygon's vertex pairs are added to it.
    if (surface_.edges_) {
        surface_.edges_->add_polygon(polygon);
    }
    return polygon;
}

template <index_t dimension>
index_t SurfaceMeshBuilder<dimension>::create_polygons(
    absl::Span<const index_t> offsets, absl::Span<const index_t> vertices) {
    constexpr auto OPERATION = "SurfaceMeshBuilder::create_polygons";
    // n polygons need n + 1 offsets. Offsets {0} with no vertices pass, create nothing and return
    // the current polygon count.
    if (offsets.empty() || offsets.front() != 0 ||
        offsets.back() != vertices.size()) {
        throw OpenQuarnMeshException(
            {}, ExceptionKind::INVALID_INPUT,
            concat("[", OPERATION, "] Offsets must run from 0 to the ",
                   vertices.size(), " vertices given"));
    }
    for (std::size_t p = 1; p < offsets.size(); ++p) {
        // The decrease check comes before the subspan, so its length cannot wrap around. For
        // example, {0, 4, 3, 6} fails at p = 2 and reports polygon 1.
        if (offsets[p] < offsets[p - 1]) {
            throw OpenQuarnMeshException(
                {}, ExceptionKind::INVALID_INPUT,
                concat("[", OPERATION, "] Offsets decrease at polygon ",
                       p - 1));
        }
        check_new_polygon(
            vertices.subspan(offsets[p - 1], offsets[p] - offsets[p - 1]),
            OPERATION);
    }
    // Every polygon is checked before storage grows, so a bad last polygon leaves nothing created.
    check_room(offsets.size() - 1, vertices.size(), OPERATION);
    const auto first = surface_.polygons_->create_polygons(offsets, vertices);
    // `first` is the index of the first new polygon and `end` the new count, so the loop visits
    // the new polygons only.
    const auto end = surface_.polygons_->nb_polygons();
    surface_.polygon_attributes_.resize(end);
    if (surface_.edges_) {
        for (auto polygon = first; polygon < end; ++polygon) {
            surface_.edges_->add_polygon(polygon);
        }
    }
    return first;
}

template <index_t dimension>
void SurfaceMeshBuilder<dimension>::set_polygon_vertex(
    const PolygonVertex& polygon_vertex, index_t vertex) {
    constexpr auto OPERATION = "SurfaceMeshBuilder::set_polygon_vertex";
    // Polygon edge e runs from local vertex e to e + 1, so the edge with the vertex's own local
    // index is the one leaving it.
    const PolygonEdge leaving{polygon_vertex.polygon_id,
                              polygon_vertex.vertex_id};
    const auto slot = surface_.slot(leaving, OPERATION);
    surface_.check_vertex(vertex, OPERATION);
    auto& polygons = *surface_.polygons_;
    // Putting the same vertex back changes nothing, and the edge list is spared a detach and
    // reattach.
    if (polygons.slot_vertex(slot) == vertex) {
        return;
    }
    if (!surface_.edges_) {
        polygons.set_polygon_vertex(leaving.polygon_id, leaving.edge_id,
                                    vertex);
        return;
    }
    // The two polygon edges ending at the local vertex change: release
    // their edges first, then number the new pairs in local edge order.
    const auto size = polygons.nb_polygon_vertices(leaving.polygon_id);
    const auto first = polygons.first_slot(leaving.polygon_id);
    // The arriving edge is the previous one, wrapping at 0. With 4 vertices, local vertex 0 gives
    // edge 3 and local vertex 2 gives edge 1.
    const auto arriving = static_cast<local_index_t>(
        leaving.edge_id == 0 ? size - 1 : leaving.edge_id - 1);
    auto& edges = *surface_.edges_;
    // Both edges are detached while the slot still holds the old vertex, so the edge list sees the
    // old vertex pairs it recorded.
    edges.detach_polygon_edge(first + leaving.edge_id);
    edges.detach_polygon_edge(first + arriving);
    polygons.set_polygon_vertex(leaving.polygon_id, leaving.edge_id, vertex);
    for (const auto edge : {std::min(leaving.edge_id, arriving),
                            std::max(leaving.edge_id, arriving)}) {
        edges.attach_polygon_edge(
            first + edge, polygons.edge_vertices(leaving.polygon_id, edge));
    }
}

template <index_t dimension>
void SurfaceMeshBuilder<dimension>::set_polygon_adjacent(
    const PolygonEdge& polygon_edge, index_t adjacent) {
    constexpr auto OPERATION = "SurfaceMeshBuilder::set_polygon_adjacent";
    // `slot` checks the polygon and the local index and throws before anything is read.
    const auto slot = surface_.slot(polygon_edge, OPERATION);
    surface_.check_polygon(adjacent, OPERATION);
    const auto& polygons = *surface_.polygons_;
    const auto ends =
        polygons.edge_vertices(polygon_edge.polygon_id, polygon_edge.edge_id);
    // When `adjacent` is the polygon itself, the edge's own local index is excluded so it cannot
    // face itself; NO_LID excludes nothing. A match may run either way: in the fan test, edge 0 (0
    // to 1) of triangle 0 finds edge 2 (1 to 0) of triangle 3.
    const auto edge = polygons.find_edge(
        adjacent, ends[0], ends[1],
        adjacent == polygon_edge.polygon_id ? polygon_edge.edge_id : NO_LID);
    if (edge == NO_LID) {
        throw OpenQuarnMeshException(
            {}, ExceptionKind::INVALID_INPUT,
            concat("[", OPERATION, "] Polygon ", adjacent,
                   " has no edge joining vertices ", ends[0], " and ", ends[1],
                   " of edge ", static_cast<int>(polygon_edge.edge_id),
                   " of polygon ", polygon_edge.polygon_id));
    }
    // Only this slot is written; the record on the other polygon is left as it is.
    surface_.polygons_->set_adjacent(slot, adjacent, edge);
}

template <index_t dimension>
void SurfaceMeshBuilder<dimension>::unset_polygon_adjacent(
    const PolygonEdge& polygon_edge) {
    // Reads the shared offsets and writes the slot's own entries only, so
    // that calls on distinct polygon edges do not race.
    surface_.polygons_->set_adjacent(
        surface_.slot(polygon_edge,
                      "SurfaceMeshBuilder::unset_polygon_adjacent"),
        NO_ID, NO_LID);
}

template <index_t dimension>
void SurfaceMeshBuilder<dimension>::reverse_polygon(index_t polygon) {
    surface_.check_polygon(polygon, "SurfaceMeshBuilder::reverse_polygon");
    surface_.polygons_->reverse_polygon(polygon);
}

template <index_t dimension>
void SurfaceMeshBuilder<dimension>::compute_polygon_adjacencies() {
    if (!surface_.polygons_->adjacencies_current()) {
        surface_.polygons_->compute_adjacencies();
    }
}

template <index_t dimension>
void SurfaceMeshBuilder<dimension>::mark_single_vertex_fans() {
    surface_.polygons_->mark_single_fans();
}

template <index_t dimension>
void SurfaceMeshBuilder<dimension>::mark_consistent_polygon_orientations() {
    surface_.polygons_->mark_consistent_orientations();
}

template <index_t dimension>
std::vector<index_t> SurfaceMeshBuilder<dimension>::delete_polygons(
    const std::vector<bool>& to_delete) {
    // The flag count must equal the polygon count; an empty mask on an empty mesh passes.
    if (to_delete.size() != surface_.nb_polygons()) {
        throw OpenQuarnMeshException(
            {}, ExceptionKind::INVALID_INPUT,
            concat("[SurfaceMeshBuilder::delete_polygons] ", to_delete.size(),
                   " flags given for ", surface_.nb_polygons(), " polygons"));
    }
    // The edge list reads the polygons before they move.
    if (surface_.edges_) {
        surface_.edges_->delete_polygons(to_delete);
    }
    // The attributes compute the old-to-new table, keeping survivors in order, and the storage
    // applies that same table. For example, flags {false, true, false, false} give {0, NO_ID, 1,
    // 2}.
    auto old2new = surface_.polygon_attributes_.delete_elements(to_delete);
    surface_.polygons_->delete_polygons(old2new);
    return old2new;
}

template <index_t dimension>
void SurfaceMeshBuilder<dimension>::permute_polygons(
    const std::vector<index_t>& old2new) {
    // The table is checked before attributes or storage move, so a bad table changes nothing.
    check_permutation(old2new, surface_.nb_polygons(), "polygons",
                      "[SurfaceMeshBuilder::permute_polygons] ");
    surface_.polygon_attributes_.permute_elements(old2new);
    // Slot sources are requested only when an edge list exists to use them: it re-points its
    // references to the slots' new places.
    const bool with_edges = surface_.edges_ != nullptr;
    const auto slot_sources =
        surface_.polygons_->permute_polygons(old2new, with_edges);
    if (with_edges) {
        surface_.edges_->permute_slots(slot_sources);
    }
}

template <index_t dimension>
void SurfaceMeshBuilder<dimension>::permute_vertices(
    const std::vector<index_t>& old2new) {
    check_permutation(old2new, surface_.nb_vertices(), "vertices",
                      "[SurfaceMeshBuilder::permute_vertices] ");
    // The vertex attributes move first, then the mesh renumbers the vertex references and whatever
    // else hangs on vertices.
    this->permute_vertex_attributes(old2new);
    surface_.renumber_vertices(old2new);
}

// Only these two dimensions are instantiated; any other dimension finds no definitions at link
// time.
template class SurfaceMeshBuilder<2>;
template class SurfaceMeshBuilder<3>;
} // namespace quarn
