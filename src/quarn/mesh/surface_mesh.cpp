/*
 * Implements SurfaceMesh on a detail::SurfacePolygons object owned through polygons_, plus an
 * optional SurfaceEdges list in edges_ built on that same object. Queries validate their indices
 * through check_polygon or slot, which turns a polygon edge into its storage slot, then read from
 * polygons_. Vertex creation grows polygons_ and the points; vertex deletion renumbers polygons_,
 * the edge list when enabled, and the points. A single final template, OpenQuarnSurface, is the
 * concrete implementation of each surface type, and register_surface_meshes registers four of them
 * with their builders.
 */
#include <quarn/mesh/surface_mesh.h>

#include <algorithm>

#include <quarn/basic/concat.h>
#include <quarn/basic/openquarn_exception.h>
#include <quarn/geometry/mensuration.h>
#include <quarn/mesh/detail/mesh_registration.h>
#include <quarn/mesh/detail/surface_polygons.h>
#include <quarn/mesh/detail/typed_clone.h>
#include <quarn/mesh/mesh_factory.h>
#include <quarn/mesh/polygonal_surface_builder.h>
#include <quarn/mesh/surface_edges.h>
#include <quarn/mesh/triangulated_surface_builder.h>

namespace {
// Gathers the points of a polygon's vertices in polygon order for the geometry helpers; four
// inline slots hold triangles and quads without a heap allocation.
template <quarn::index_t dimension>
absl::InlinedVector<quarn::Point<dimension>, 4>
corners(const quarn::SurfaceMesh<dimension>& mesh, quarn::index_t polygon) {
    absl::InlinedVector<quarn::Point<dimension>, 4> points;
    for (const auto vertex : mesh.polygon_vertices(polygon)) {
        points.push_back(mesh.point(vertex));
    }
    return points;
}

// Returns the polygon edges joining `v0` and `v1` in either orientation,
// by increasing polygon then local edge; only the first one when
// `first_only`.
std::vector<quarn::PolygonEdge>
edges_joining(const quarn::detail::SurfacePolygons& polygons, quarn::index_t v0,
              quarn::index_t v1, bool first_only) {
    std::vector<quarn::PolygonEdge> found;
    // Only polygons incident to v0 are scanned, so the cost follows the size of v0's fan rather
    // than the mesh; each local edge of each such polygon is tested.
    for (const auto polygon : polygons.incident_polygons(v0)) {
        const auto size = polygons.nb_polygon_vertices(polygon);
        for (quarn::index_t edge = 0; edge < size; ++edge) {
            // The cast fits because polygons have at most 255 vertices.
            const auto local = static_cast<quarn::local_index_t>(edge);
            if (polygons.edge_joins(polygon, local, v0, v1)) {
                found.emplace_back(polygon, local);
                // With first_only, the search stops at the first match and leaves the remaining
                // polygons unscanned.
                if (first_only) {
                    return found;
                }
            }
        }
    }
    return found;
}

// The implementation of surface type Type: all the storage is in
// SurfaceMesh, so one class serves every type. Its key is "OpenQuarn" and
// the type name, e.g. "OpenQuarnPolygonalSurface3D".
template <typename Type>
class OpenQuarnSurface final : public Type {
public:
    static quarn::MeshImpl impl_name_static() {
        return quarn::MeshImpl{
            quarn::concat("OpenQuarn", Type::type_name_static().get())};
    }

    quarn::MeshImpl impl_name() const override { return impl_name_static(); }

    // Clones by default-constructing the same final type and copying the whole surface into it, so
    // the copy keeps this implementation key.
    std::unique_ptr<quarn::VertexSet> clone_vertex_set() const override {
        auto clone = std::make_unique<OpenQuarnSurface>();
        clone->copy_surface_mesh(*this);
        return clone;
    }
};

} // namespace

namespace quarn {
template <index_t dimension>
SurfaceMesh<dimension>::SurfaceMesh()
    : polygons_(std::make_unique<detail::SurfacePolygons>()) {}

template <index_t dimension>
SurfaceMesh<dimension>::~SurfaceMesh() = default;

template <index_t dimension>
std::unique_ptr<SurfaceMesh<dimension>> SurfaceMesh<dimension>::create() {
    // Asks MeshFactory for the default implementation registered for PolygonalSurface of this
    // dimension.
    return create(MeshFactory::default_impl(
        PolygonalSurface<dimension>::type_name_static()));
}

template <index_t dimension>
std::unique_ptr<SurfaceMesh<dimension>>
SurfaceMesh<dimension>::create(const MeshImpl& impl) {
    return MeshFactory::create_mesh<SurfaceMesh>(impl);
}

template <index_t dimension>
std::unique_ptr<SurfaceMesh<dimension>> SurfaceMesh<dimension>::clone() const {
    // clone_vertex_set is virtual, so the copy has this mesh's dynamic type; typed_clone turns the
    // VertexSet pointer back into a SurfaceMesh.
    return detail::typed_clone<SurfaceMesh>(clone_vertex_set());
}

template <index_t dimension>
void SurfaceMesh<dimension>::check_polygon(index_t polygon,
                                           const char* operation) const {
    // On an empty mesh every index throws, since nb_polygons() is 0.
    if (polygon >= nb_polygons()) {
        throw OpenQuarnMeshException(
            {}, ExceptionKind::INVALID_INPUT,
            concat("[", operation, "] Polygon ", polygon,
                   " out of range, number of polygons: ", nb_polygons()));
    }
}

template <index_t dimension>
void SurfaceMesh<dimension>::check_polygon_edge(const PolygonEdge& polygon_edge,
                                                const char* operation) const {
    // Reuses slot() for its checks and discards the slot it returns.
    slot(polygon_edge, operation);
}

template <index_t dimension>
index_t SurfaceMesh<dimension>::slot(const PolygonEdge& polygon_edge,
                                     const char* operation) const {
    check_polygon(polygon_edge.polygon_id, operation);
    // The vertex count is also the edge count, so edge_id must be below it: a triangle accepts
    // local edges 0, 1 and 2.
    const auto size = polygons_->nb_polygon_vertices(polygon_edge.polygon_id);
    if (polygon_edge.edge_id >= size) {
        throw OpenQuarnMeshException(
            {}, ExceptionKind::INVALID_INPUT,
            concat("[", operation, "] Local index ",
                   static_cast<int>(polygon_edge.edge_id),
                   " out of range in polygon ", polygon_edge.polygon_id, " of ",
                   size, " vertices"));
    }
    // A polygon's slots are contiguous from first_slot, so local edge e is slot first_slot + e;
    // for example, with first_slot 7, edge 2 is slot 9.
    return polygons_->first_slot(polygon_edge.polygon_id) +
           polygon_edge.edge_id;
}

template <index_t dimension>
index_t SurfaceMesh<dimension>::nb_polygons() const {
    return polygons_->nb_polygons();
}

template <index_t dimension>
index_t SurfaceMesh<dimension>::nb_polygon_vertices(index_t polygon) const {
    check_polygon(polygon, "SurfaceMesh::nb_polygon_vertices");
    return polygons_->nb_polygon_vertices(polygon);
}

template <index_t dimension>
index_t SurfaceMesh<dimension>::polygon_vertex(
    const PolygonVertex& polygon_vertex) const {
    // A local vertex and the local edge leaving it share their slot.
    return polygons_->slot_vertex(
        slot({polygon_vertex.polygon_id, polygon_vertex.vertex_id},
             "SurfaceMesh::polygon_vertex"));
}

template <index_t dimension>
SurfacePolygonTables SurfaceMesh<dimension>::polygon_tables() const {
    // Hands out the tables without per-index checks, for passes such as SurfaceIdentifier that
    // loop over offsets and adjacent_polygons.
    return polygons_->tables();
}

template <index_t dimension>
bool SurfaceMesh<dimension>::single_vertex_fans_known() const {
    return polygons_->single_fans();
}

template <index_t dimension>
bool SurfaceMesh<dimension>::consistent_polygon_orientations_known() const {
    return polygons_->consistent_orientations();
}

template <index_t dimension>
PolygonVertices
SurfaceMesh<dimension>::polygon_vertices(index_t polygon) const {
    check_polygon(polygon, "SurfaceMesh::polygon_vertices");
    const auto vertices = polygons_->polygon_vertices(polygon);
    // Copies the stored vertices into an owning PolygonVertices, so the result stays valid after
    // later edits.
    return {vertices.begin(), vertices.end()};
}

template <index_t dimension>
index_t SurfaceMesh<dimension>::nb_polygon_edges(index_t polygon) const {
    check_polygon(polygon, "SurfaceMesh::nb_polygon_edges");
    // A polygon has as many edges as vertices, so this is its vertex count.
    return polygons_->nb_polygon_vertices(polygon);
}

template <index_t dimension>
index_t
SurfaceMesh<dimension>::polygon_edge_vertex(const PolygonEdge& polygon_edge,
                                            local_index_t vertex) const {
    // The end is checked before polygon_edge_vertices checks the polygon edge itself.
    if (vertex > 1) {
        throw OpenQuarnMeshException(
            {}, ExceptionKind::INVALID_INPUT,
            concat("[SurfaceMesh::polygon_edge_vertex] Edge end ",
                   static_cast<int>(vertex), " is neither 0 nor 1"));
    }
    return polygon_edge_vertices(polygon_edge)[vertex];
}

template <index_t dimension>
std::array<index_t, 2> SurfaceMesh<dimension>::polygon_edge_vertices(
    const PolygonEdge& polygon_edge) const {
    check_polygon_edge(polygon_edge, "SurfaceMesh::polygon_edge_vertices");
    return polygons_->edge_vertices(polygon_edge.polygon_id,
                                    polygon_edge.edge_id);
}

template <index_t dimension>
std::optional<index_t> SurfaceMesh<dimension>::polygon_adjacent(
    const PolygonEdge& polygon_edge) const {
    // NO_ID in the slot marks a border side and becomes an empty optional; the other side may
    // still name this polygon, since each side is stored separately.
    const auto adjacent = polygons_->adjacent_polygon(
        slot(polygon_edge, "SurfaceMesh::polygon_adjacent"));
    if (adjacent == NO_ID) {
        return std::nullopt;
    }
    return adjacent;
}

template <index_t dimension>
std::optional<PolygonEdge> SurfaceMesh<dimension>::polygon_adjacent_edge(
    const PolygonEdge& polygon_edge) const {
    const auto edge_slot =
        slot(polygon_edge, "SurfaceMesh::polygon_adjacent_edge");
    const auto adjacent = polygons_->adjacent_polygon(edge_slot);
    if (adjacent == NO_ID) {
        return std::nullopt;
    }
    // The polygon and its local edge are read from the same slot, so no search of the adjacent
    // polygon takes place.
    return PolygonEdge{adjacent, polygons_->adjacent_edge(edge_slot)};
}

template <index_t dimension>
bool SurfaceMesh<dimension>::is_edge_on_border(
    const PolygonEdge& polygon_edge) const {
    return polygons_->adjacent_polygon(
               slot(polygon_edge, "SurfaceMesh::is_edge_on_border")) == NO_ID;
}

template <index_t dimension>
std::vector<PolygonEdge>
SurfaceMesh<dimension>::polygon_edges_on_border(index_t polygon) const {
    check_polygon(polygon, "SurfaceMesh::polygon_edges_on_border");
    std::vector<PolygonEdge> border;
    // The polygon is checked once and its slots are then read directly from first_slot, with no
    // check per edge.
    const auto first = polygons_->first_slot(polygon);
    const auto size = polygons_->nb_polygon_vertices(polygon);
    for (index_t edge = 0; edge < size; ++edge) {
        if (polygons_->adjacent_polygon(first + edge) == NO_ID) {
            border.emplace_back(polygon, static_cast<local_index_t>(edge));
        }
    }
    return border;
}

template <index_t dimension>
bool SurfaceMesh<dimension>::is_vertex_on_border(index_t vertex) const {
    check_vertex(vertex, "SurfaceMesh::is_vertex_on_border");
    // Each incident polygon's edges are tested for vertex at either end; in triangle (0, 1, 2),
    // vertex 1 ends edges 0 and 1. The first such edge without an adjacent polygon returns true,
    // and a vertex in no polygon returns false.
    for (const auto polygon : polygons_->incident_polygons(vertex)) {
        const auto first = polygons_->first_slot(polygon);
        const auto size = polygons_->nb_polygon_vertices(polygon);
        for (index_t edge = 0; edge < size; ++edge) {
            const auto ends = polygons_->edge_vertices(
                polygon, static_cast<local_index_t>(edge));
            if ((ends[0] == vertex || ends[1] == vertex) &&
                polygons_->adjacent_polygon(first + edge) == NO_ID) {
                return true;
            }
        }
    }
    return false;
}

template <index_t dimension>
std::vector<PolygonVertex>
SurfaceMesh<dimension>::polygons_around_vertex(index_t vertex) const {
    check_vertex(vertex, "SurfaceMesh::polygons_around_vertex");
    std::vector<PolygonVertex> around;
    for (const auto polygon : polygons_->incident_polygons(vertex)) {
        const auto vertices = polygons_->polygon_vertices(polygon);
        // std::find stops at the first occurrence, so a polygon that repeats vertex reports its
        // first local position.
        const auto local = std::find(vertices.begin(), vertices.end(), vertex) -
                           vertices.begin();
        around.emplace_back(polygon, static_cast<local_index_t>(local));
    }
    return around;
}

template <index_t dimension>
std::vector<PolygonEdge>
SurfaceMesh<dimension>::polygons_from_edge_vertices(index_t v0,
                                                    index_t v1) const {
    check_vertex(v0, "SurfaceMesh::polygons_from_edge_vertices");
    check_vertex(v1, "SurfaceMesh::polygons_from_edge_vertices");
    // Collects every match, in both orientations, over the polygons around v0.
    return edges_joining(*polygons_, v0, v1, false);
}

template <index_t dimension>
std::optional<PolygonEdge>
SurfaceMesh<dimension>::polygon_edge_from_vertices(index_t v0,
                                                   index_t v1) const {
    check_vertex(v0, "SurfaceMesh::polygon_edge_from_vertices");
    check_vertex(v1, "SurfaceMesh::polygon_edge_from_vertices");
    // Stops at the first match instead of collecting them all.
    const auto found = edges_joining(*polygons_, v0, v1, true);
    if (found.empty()) {
        return std::nullopt;
    }
    return found.front();
}

template <index_t dimension>
Point<dimension>
SurfaceMesh<dimension>::polygon_barycenter(index_t polygon) const {
    check_polygon(polygon, "SurfaceMesh::polygon_barycenter");
    Point<dimension> sum;
    const auto vertices = polygons_->polygon_vertices(polygon);
    for (const auto vertex : vertices) {
        sum += this->point(vertex);
    }
    // Divides the sum by the vertex count, and polygons have at least 3 vertices. A repeated
    // vertex counts each time it appears: in (0, 1, 1), point 1 weighs twice.
    return sum * (1. / static_cast<double>(vertices.size()));
}

template <index_t dimension>
Point<dimension>
SurfaceMesh<dimension>::edge_barycenter(const PolygonEdge& polygon_edge) const {
    const auto ends = polygon_edge_vertices(polygon_edge);
    // The polygon edge is checked inside polygon_edge_vertices; the midpoint is half the sum of
    // its two end points.
    return (this->point(ends[0]) + this->point(ends[1])) * 0.5;
}

template <index_t dimension>
double SurfaceMesh<dimension>::polygon_area(index_t polygon) const {
    check_polygon(polygon, "SurfaceMesh::polygon_area");
    // The corners are passed in polygon order, and quarn::polygon_area picks the formula for the
    // dimension.
    const auto points = corners(*this, polygon);
    return quarn::polygon_area<dimension>(points);
}

template <index_t dimension>
bool SurfaceMesh<dimension>::is_polygon_degenerated(index_t polygon) const {
    check_polygon(polygon, "SurfaceMesh::is_polygon_degenerated");
    PolygonVertices vertices = polygon_vertices(polygon);
    // Sorting a copy puts equal indices side by side, so adjacent_find catches any repeated
    // vertex: (2, 6, 2) sorts to (2, 2, 6). Only when no vertex repeats is the geometry tested.
    std::sort(vertices.begin(), vertices.end());
    if (std::adjacent_find(vertices.begin(), vertices.end()) !=
        vertices.end()) {
        return true;
    }
    const auto points = corners(*this, polygon);
    return quarn::is_polygon_degenerate<dimension>(points);
}

template <index_t dimension>
template <index_t d, typename>
std::optional<Vector<3>>
SurfaceMesh<dimension>::polygon_normal(index_t polygon) const {
    // Available only when dimension is 3; the explicit instantiation at the end of the file
    // provides its definition for SurfaceMesh<3>.
    check_polygon(polygon, "SurfaceMesh::polygon_normal");
    const auto points = corners(*this, polygon);
    return quarn::polygon_normal(points);
}

template <index_t dimension>
bool SurfaceMesh<dimension>::is_vertex_isolated(index_t vertex) const {
    check_vertex(vertex, "SurfaceMesh::is_vertex_isolated");
    // Isolation depends only on the vertex's incidence list in polygons_, not on its point.
    return polygons_->incident_polygons(vertex).empty();
}

template <index_t dimension>
void SurfaceMesh<dimension>::enable_edges() {
    // Builds only when absent, so a second call keeps the existing list with its numbering and
    // attributes.
    if (!edges_) {
        edges_.reset(new SurfaceEdges{*polygons_});
    }
}

template <index_t dimension>
void SurfaceMesh<dimension>::disable_edges() {
    // Destroys the list with its attributes; a later enable_edges numbers the edges afresh from
    // the current polygons.
    edges_.reset();
}

template <index_t dimension>
const SurfaceEdges& SurfaceMesh<dimension>::edges() const {
    if (!edges_) {
        // The message names the implementation and the mesh id, so the failing mesh can be told
        // apart from others.
        throw OpenQuarnMeshException(
            {}, ExceptionKind::INVALID_INPUT,
            concat("[SurfaceMesh::edges] The edge list is not enabled on ",
                   impl_name().get(), " ", id().string()));
    }
    return *edges_;
}

template <index_t dimension>
void SurfaceMesh<dimension>::copy_surface_mesh(const SurfaceMesh& other) {
    // The vertex set and points are copied first. The polygon storage is then assigned into the
    // existing polygons_ object, whose address does not change. The edge list is rebuilt from
    // other's list but given this mesh's polygons_.
    copy_vertex_set(other);
    this->copy_points(other);
    *polygons_ = *other.polygons_;
    polygon_attributes_.copy(other.polygon_attributes_);
    if (other.edges_) {
        edges_.reset(new SurfaceEdges{*other.edges_, *polygons_});
    } else {
        // When other has no edge list, this mesh ends up without one, even if it had one before.
        edges_.reset();
    }
}

template <index_t dimension>
void SurfaceMesh<dimension>::on_vertices_created(index_t count) {
    // Only polygons_ and the points grow by count; edges_ is left as is because new vertices
    // belong to no polygon.
    polygons_->add_vertices(count);
    this->append_points(count);
}

template <index_t dimension>
void SurfaceMesh<dimension>::on_vertices_deleted(
    const std::vector<bool>& /*to_delete*/,
    const std::vector<index_t>& old2new) {
    // to_delete is unused because old2new already maps each deleted vertex to NO_ID.
    renumber_vertices(old2new);
}

template <index_t dimension>
void SurfaceMesh<dimension>::renumber_vertices(
    const std::vector<index_t>& old2new) {
    // Polygons, then the edge list when enabled, then the points all take the same map: deleting
    // vertex 5 of 7 gives old2new[5] = NO_ID and moves 6 to 5.
    polygons_->renumber_vertices(old2new);
    if (edges_) {
        edges_->renumber_vertices(old2new);
    }
    this->renumber_points(old2new);
}

namespace detail {
void register_surface_meshes() {
    // Registers each of the four surface types with its OpenQuarnSurface implementation and its
    // builder, so MeshFactory can create them by key.
    register_mesh_implementation<PolygonalSurface<2>,
                                 OpenQuarnSurface<PolygonalSurface<2>>,
                                 PolygonalSurfaceBuilder<2>>();
    register_mesh_implementation<PolygonalSurface<3>,
                                 OpenQuarnSurface<PolygonalSurface<3>>,
                                 PolygonalSurfaceBuilder<3>>();
    register_mesh_implementation<TriangulatedSurface<2>,
                                 OpenQuarnSurface<TriangulatedSurface<2>>,
                                 TriangulatedSurfaceBuilder<2>>();
    register_mesh_implementation<TriangulatedSurface<3>,
                                 OpenQuarnSurface<TriangulatedSurface<3>>,
                                 TriangulatedSurfaceBuilder<3>>();
}
} // namespace detail

// The template bodies live in this file, so only dimensions 2 and 3 exist; polygon_normal is a
// member template and needs its own instantiation for 3.
template class SurfaceMesh<2>;
template class SurfaceMesh<3>;
template QUARN_MESH_API std::optional<Vector<3>>
    SurfaceMesh<3>::polygon_normal<3, void>(index_t) const;
} // namespace quarn
