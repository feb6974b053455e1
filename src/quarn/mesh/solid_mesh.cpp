/*
 * Implements the read side of a solid made of polyhedra kept in flat arrays. vertices_ holds every
 * polyhedron's vertices back to back with vertex_starts_ as offsets, and layout_of_ picks each
 * polyhedron's layout of facets and edges. adjacents_ holds one neighbour or NO_ID per polyhedron
 * facet, and polyhedra_around_ lists the polyhedra of each vertex. Public queries check their
 * indices, then read through vertices_of and layout_of. The optional edge and facet lists are
 * built on demand by walking all polyhedra, and add_to_lists, remove_from_lists,
 * remove_unused_list_entries and the vertex hooks keep them in step.
 */
#include <quarn/mesh/solid_mesh.h>

#include <algorithm>
#include <cmath>

#include <quarn/basic/concat.h>
#include <quarn/basic/openquarn_exception.h>
#include <quarn/geometry/distance.h>
#include <quarn/geometry/mensuration.h>
#include <quarn/mesh/detail/mesh_registration.h>
#include <quarn/mesh/detail/solid_compaction.h>
#include <quarn/mesh/detail/solid_element_list.h>
#include <quarn/mesh/detail/solid_layouts.h>
#include <quarn/mesh/detail/solid_registration.h>
#include <quarn/mesh/detail/typed_clone.h>
#include <quarn/mesh/mesh_factory.h>
#include <quarn/mesh/polyhedral_solid.h>

namespace quarn {
// Each mesh owns its own layout table; copy_solid_mesh copies the table's contents into it rather
// than sharing it.
template <index_t dimension>
SolidMesh<dimension>::SolidMesh()
    : layouts_(std::make_unique<detail::SolidLayouts>()) {}

template <index_t dimension>
SolidMesh<dimension>::~SolidMesh() = default;

template <index_t dimension>
std::unique_ptr<SolidMesh<dimension>> SolidMesh<dimension>::create() {
    // Uses the factory's default implementation registered under the polyhedral solid type name.
    return create(MeshFactory::default_impl(
        PolyhedralSolid<dimension>::type_name_static()));
}

template <index_t dimension>
std::unique_ptr<SolidMesh<dimension>>
SolidMesh<dimension>::create(const MeshImpl& impl) {
    return MeshFactory::create_mesh<SolidMesh>(impl);
}

template <index_t dimension>
std::unique_ptr<SolidMesh<dimension>> SolidMesh<dimension>::clone() const {
    return detail::typed_clone<SolidMesh>(clone_vertex_set());
}

template <index_t dimension>
void SolidMesh<dimension>::check_polyhedron(index_t polyhedron,
                                            const char* operation) const {
    // Shared by the public queries so that an out-of-range index throws INVALID_INPUT, naming the
    // caller's operation, instead of reading past the arrays.
    if (polyhedron >= nb_polyhedra()) {
        throw OpenQuarnMeshException(
            {}, ExceptionKind::INVALID_INPUT,
            concat("[", operation, "] Polyhedron ", polyhedron,
                   " out of range, number of polyhedra: ", nb_polyhedra()));
    }
}

template <index_t dimension>
void SolidMesh<dimension>::check_polyhedron_vertex(
    const PolyhedronVertex& polyhedron_vertex, const char* operation) const {
    // The polyhedron is checked first so that vertices_of reads valid offsets.
    check_polyhedron(polyhedron_vertex.polyhedron_id, operation);
    const auto nb_vertices =
        vertices_of(polyhedron_vertex.polyhedron_id).size();
    if (polyhedron_vertex.vertex_id >= nb_vertices) {
        throw OpenQuarnMeshException(
            {}, ExceptionKind::INVALID_INPUT,
            concat("[", operation, "] Local vertex ",
                   static_cast<unsigned>(polyhedron_vertex.vertex_id),
                   " out of range in polyhedron ",
                   polyhedron_vertex.polyhedron_id,
                   ", number of polyhedron vertices: ", nb_vertices));
    }
}

template <index_t dimension>
void SolidMesh<dimension>::check_polyhedron_facet(const PolyhedronFacet& facet,
                                                  const char* operation) const {
    check_polyhedron(facet.polyhedron_id, operation);
    // The facet range comes from the polyhedron's own layout, so polyhedra of different layouts
    // accept different facet indices.
    const auto nb_facets = layout_of(facet.polyhedron_id).nb_facets();
    if (facet.facet_id >= nb_facets) {
        throw OpenQuarnMeshException(
            {}, ExceptionKind::INVALID_INPUT,
            concat("[", operation, "] Facet ",
                   static_cast<unsigned>(facet.facet_id),
                   " out of range in polyhedron ", facet.polyhedron_id,
                   ", number of polyhedron facets: ", nb_facets));
    }
}

template <index_t dimension>
absl::Span<const index_t>
SolidMesh<dimension>::vertices_of(index_t polyhedron) const {
    // vertex_starts_ has one entry more than there are polyhedra: polyhedron p spans
    // vertex_starts_[p] up to vertex_starts_[p + 1], e.g. starts [0, 4, 8] give polyhedron 1 the
    // entries 4 to 7. Nothing is checked here; callers check first.
    return absl::MakeConstSpan(vertices_).subspan(
        vertex_starts_[polyhedron],
        vertex_starts_[polyhedron + 1] - vertex_starts_[polyhedron]);
}

template <index_t dimension>
const detail::SolidLayout&
SolidMesh<dimension>::layout_of(index_t polyhedron) const {
    // layout_of_ stores an index into the layout table, unchecked like vertices_of.
    return (*layouts_)[layout_of_[polyhedron]];
}

template <index_t dimension>
index_t SolidMesh<dimension>::nb_polyhedron_vertices(index_t polyhedron) const {
    check_polyhedron(polyhedron, "SolidMesh::nb_polyhedron_vertices");
    return static_cast<index_t>(vertices_of(polyhedron).size());
}

template <index_t dimension>
index_t SolidMesh<dimension>::polyhedron_vertex(
    const PolyhedronVertex& polyhedron_vertex) const {
    check_polyhedron_vertex(polyhedron_vertex, "SolidMesh::polyhedron_vertex");
    return vertices_of(
        polyhedron_vertex.polyhedron_id)[polyhedron_vertex.vertex_id];
}

template <index_t dimension>
PolyhedronVertices
SolidMesh<dimension>::polyhedron_vertices(index_t polyhedron) const {
    check_polyhedron(polyhedron, "SolidMesh::polyhedron_vertices");
    const auto vertices = vertices_of(polyhedron);
    return {vertices.begin(), vertices.end()};
}

template <index_t dimension>
index_t SolidMesh<dimension>::nb_polyhedron_facets(index_t polyhedron) const {
    check_polyhedron(polyhedron, "SolidMesh::nb_polyhedron_facets");
    return layout_of(polyhedron).nb_facets();
}

template <index_t dimension>
index_t SolidMesh<dimension>::nb_polyhedron_facet_vertices(
    const PolyhedronFacet& facet) const {
    check_polyhedron_facet(facet, "SolidMesh::nb_polyhedron_facet_vertices");
    return static_cast<index_t>(
        layout_of(facet.polyhedron_id).facet(facet.facet_id).size());
}

template <index_t dimension>
index_t SolidMesh<dimension>::polyhedron_facet_vertex(
    const PolyhedronFacetVertex& polyhedron_facet_vertex) const {
    const auto& facet = polyhedron_facet_vertex.polyhedron_facet;
    check_polyhedron_facet(facet, "SolidMesh::polyhedron_facet_vertex");
    // locals are the polyhedron's local vertex indices; one is mapped to a mesh vertex only after
    // the facet vertex index is checked against the facet's size.
    const auto locals = layout_of(facet.polyhedron_id).facet(facet.facet_id);
    if (polyhedron_facet_vertex.vertex_id >= locals.size()) {
        throw OpenQuarnMeshException(
            {}, ExceptionKind::INVALID_INPUT,
            concat("[SolidMesh::polyhedron_facet_vertex] Facet vertex ",
                   static_cast<unsigned>(polyhedron_facet_vertex.vertex_id),
                   " out of range in facet ",
                   static_cast<unsigned>(facet.facet_id), " of polyhedron ",
                   facet.polyhedron_id,
                   ", number of facet vertices: ", locals.size()));
    }
    return vertices_of(
        facet.polyhedron_id)[locals[polyhedron_facet_vertex.vertex_id]];
}

template <index_t dimension>
PolyhedronFacetVertices SolidMesh<dimension>::polyhedron_facet_vertices(
    const PolyhedronFacet& facet) const {
    check_polyhedron_facet(facet, "SolidMesh::polyhedron_facet_vertices");
    return layout_of(facet.polyhedron_id)
        .facet_mesh_vertices(facet.facet_id, vertices_of(facet.polyhedron_id));
}

template <index_t dimension>
std::vector<local_index_t>
SolidMesh<dimension>::polyhedron_facet_local_vertices(
    const PolyhedronFacet& facet) const {
    check_polyhedron_facet(facet, "SolidMesh::polyhedron_facet_local_vertices");
    const auto locals = layout_of(facet.polyhedron_id).facet(facet.facet_id);
    return {locals.begin(), locals.end()};
}

template <index_t dimension>
std::optional<index_t>
SolidMesh<dimension>::polyhedron_adjacent(const PolyhedronFacet& facet) const {
    check_polyhedron_facet(facet, "SolidMesh::polyhedron_adjacent");
    // NO_ID marks a facet with no neighbour and becomes an empty result.
    const auto adjacent = adjacents_[facet_slot(facet)];
    if (adjacent == NO_ID) {
        return std::nullopt;
    }
    return adjacent;
}

template <index_t dimension>
std::optional<PolyhedronFacet> SolidMesh<dimension>::polyhedron_adjacent_facet(
    const PolyhedronFacet& facet) const {
    const auto adjacent = polyhedron_adjacent(facet);
    if (!adjacent) {
        return std::nullopt;
    }
    // The neighbour's matching facet is not stored; it is searched by vertex set, skipping the
    // queried facet, which matters only when a polyhedron is its own neighbour.
    const auto vertices = polyhedron_facet_vertices(facet);
    if (const auto found = find_facet(*adjacent, vertices, facet)) {
        return PolyhedronFacet{*adjacent, *found};
    }
    // A neighbour with no facet of the same vertex set makes the adjacency inconsistent, which
    // throws rather than returning empty.
    throw OpenQuarnMeshException(
        {}, ExceptionKind::INVALID_INPUT,
        concat("[SolidMesh::polyhedron_adjacent_facet] No facet with the "
               "vertices of facet ",
               static_cast<unsigned>(facet.facet_id), " of polyhedron ",
               facet.polyhedron_id, " in its adjacent polyhedron ", *adjacent));
}

template <index_t dimension>
std::optional<local_index_t>
SolidMesh<dimension>::find_facet(index_t polyhedron,
                                 absl::Span<const index_t> vertices,
                                 const PolyhedronFacet& skip) const {
    const auto& layout = layout_of(polyhedron);
    const auto polyhedron_vertices = vertices_of(polyhedron);
    for (index_t facet = 0; facet < layout.nb_facets(); ++facet) {
        if (polyhedron == skip.polyhedron_id && facet == skip.facet_id) {
            continue;
        }
        // Vertex sets are compared, so order and orientation do not matter: 3-4-2 matches 2-3-4.
        // The first match in local facet order wins.
        if (detail::is_same_vertex_set(
                layout.facet_mesh_vertices(facet, polyhedron_vertices),
                vertices)) {
            return static_cast<local_index_t>(facet);
        }
    }
    return std::nullopt;
}

template <index_t dimension>
bool SolidMesh<dimension>::is_polyhedron_facet_on_border(
    const PolyhedronFacet& facet) const {
    return !polyhedron_adjacent(facet).has_value();
}

template <index_t dimension>
std::optional<local_index_t>
SolidMesh<dimension>::vertex_in_polyhedron(index_t polyhedron,
                                           index_t vertex) const {
    check_polyhedron(polyhedron, "SolidMesh::vertex_in_polyhedron");
    check_vertex(vertex, "SolidMesh::vertex_in_polyhedron");
    const auto vertices = vertices_of(polyhedron);
    const auto it = std::find(vertices.begin(), vertices.end(), vertex);
    if (it == vertices.end()) {
        return std::nullopt;
    }
    return static_cast<local_index_t>(it - vertices.begin());
}

template <index_t dimension>
std::optional<PolyhedronFacet>
SolidMesh<dimension>::polyhedron_facet_from_vertices(
    absl::Span<const index_t> vertices) const {
    // Fewer than three vertices cannot form a facet and are rejected before the vertices are
    // checked.
    if (vertices.size() < 3) {
        throw OpenQuarnMeshException(
            {}, ExceptionKind::INVALID_INPUT,
            concat("[SolidMesh::polyhedron_facet_from_vertices] A facet has "
                   "at least 3 vertices, got ",
                   vertices.size()));
    }
    for (const auto vertex : vertices) {
        check_vertex(vertex, "SolidMesh::polyhedron_facet_from_vertices");
    }
    // Any polyhedron having the facet uses its first vertex.
    for (const auto polyhedron : polyhedra_around_[vertices[0]]) {
        // Polyhedra are tried in polyhedra_around_ order, so a facet shared by two polyhedra
        // yields the first one listed.
        if (const auto facet = find_facet(polyhedron, vertices, {})) {
            return PolyhedronFacet{polyhedron, *facet};
        }
    }
    return std::nullopt;
}

template <index_t dimension>
std::vector<PolyhedronVertex>
SolidMesh<dimension>::polyhedra_around_vertex(index_t vertex) const {
    check_vertex(vertex, "SolidMesh::polyhedra_around_vertex");
    std::vector<PolyhedronVertex> result;
    result.reserve(polyhedra_around_[vertex].size());
    for (const auto polyhedron : polyhedra_around_[vertex]) {
        const auto vertices = vertices_of(polyhedron);
        // The local index is the first position of the vertex in the polyhedron's vertex list.
        const auto local = std::find(vertices.begin(), vertices.end(), vertex) -
                           vertices.begin();
        result.emplace_back(polyhedron, static_cast<local_index_t>(local));
    }
    return result;
}

template <index_t dimension>
bool SolidMesh<dimension>::is_vertex_on_border(index_t vertex) const {
    // polyhedra_around_vertex checks the vertex. The vertex is on the border as soon as any facet
    // containing it, in any polyhedron around it, has no neighbour.
    for (const auto& around : polyhedra_around_vertex(vertex)) {
        const auto& layout = layout_of(around.polyhedron_id);
        for (index_t facet = 0; facet < layout.nb_facets(); ++facet) {
            // vertex_in_facet gives NO_LID when the local vertex is not in the facet. The
            // adjacency entry is read directly at facet_starts_ plus the local facet, skipping
            // polyhedron_adjacent's checks.
            if (layout.vertex_in_facet(facet, around.vertex_id) != NO_LID &&
                adjacents_[facet_starts_[around.polyhedron_id] + facet] ==
                    NO_ID) {
                return true;
            }
        }
    }
    return false;
}

template <index_t dimension>
bool SolidMesh<dimension>::is_vertex_isolated(index_t vertex) const {
    check_vertex(vertex, "SolidMesh::is_vertex_isolated");
    // Isolated means no polyhedron uses the vertex, whatever its point.
    return polyhedra_around_[vertex].empty();
}

template <index_t dimension>
Point<dimension>
SolidMesh<dimension>::polyhedron_barycenter(index_t polyhedron) const {
    check_polyhedron(polyhedron, "SolidMesh::polyhedron_barycenter");
    Point<dimension> sum;
    const auto vertices = vertices_of(polyhedron);
    for (const auto vertex : vertices) {
        sum += this->point(vertex);
    }
    // A plain mean of the vertices, each counted once, e.g. (0,0,0), (1,0,0), (0,1,0), (0,0,1)
    // give (0.25, 0.25, 0.25).
    return sum / static_cast<double>(vertices.size());
}

template <index_t dimension>
double SolidMesh<dimension>::polyhedron_volume(index_t polyhedron) const {
    const auto barycenter = polyhedron_barycenter(polyhedron);
    const auto& layout = layout_of(polyhedron);
    const auto vertices = vertices_of(polyhedron);
    double volume = 0;
    // Each facet of k vertices is cut into k - 2 fan triangles from its first vertex, e.g. a quad
    // gives (0, 1, 2) and (0, 2, 3). Each triangle forms a tetrahedron with the barycenter, whose
    // signed volume is subtracted.
    for (index_t facet = 0; facet < layout.nb_facets(); ++facet) {
        const auto locals = layout.facet(facet);
        const auto& first = this->point(vertices[locals[0]]);
        for (std::size_t k = 1; k + 1 < locals.size(); ++k) {
            // The barycenter lies behind an outward facet: its tetrahedron
            // has a negative signed volume.
            volume -= tetrahedron_signed_volume(
                {first, this->point(vertices[locals[k]]),
                 this->point(vertices[locals[k + 1]]), barycenter});
        }
    }
    return volume;
}

template <index_t dimension>
bool SolidMesh<dimension>::is_polyhedron_degenerated(index_t polyhedron) const {
    // Taking the absolute value makes the test independent of facet orientation.
    const auto volume = std::fabs(polyhedron_volume(polyhedron));
    const auto& layout = layout_of(polyhedron);
    const auto vertices = vertices_of(polyhedron);
    // magnitude is the largest absolute coordinate of the polyhedron's vertices, the scale against
    // which lengths and areas are judged negligible.
    double magnitude = 0.;
    for (const auto vertex : vertices) {
        for (index_t axis = 0; axis < dimension; ++axis) {
            magnitude =
                std::max(magnitude, std::fabs(this->point(vertex).value(axis)));
        }
    }
    double longest = 0.;
    for (const auto& edge : layout.edges) {
        const auto length = point_point_distance(
            this->point(vertices[edge[0]]), this->point(vertices[edge[1]]));
        // A single negligible edge is enough to make the polyhedron degenerate, returning before
        // any facet area is computed.
        if (is_negligible_length(length, magnitude)) {
            return true;
        }
        longest = std::max(longest, length);
    }
    // For a tetrahedron, volume = base area × height / 3, the rule that 3 × volume / largest_area
    // applies. A zero largest area returns true before that division.
    double largest_area = 0;
    std::vector<Point<dimension>> corners;
    for (index_t facet = 0; facet < layout.nb_facets(); ++facet) {
        corners.clear();
        for (const auto local : layout.facet(facet)) {
            corners.push_back(this->point(vertices[local]));
        }
        // polygon_area takes the facet's corners in facet order; only the largest area is kept.
        largest_area = std::max(largest_area, polygon_area<dimension>(corners));
    }
    // The height over the largest facet, against the longest edge.
    return largest_area == 0. ||
           is_negligible_area(3. * volume / largest_area, longest, magnitude);
}

template <index_t dimension>
template <typename List>
std::unique_ptr<List> SolidMesh<dimension>::build_list() const {
    // The list starts with the current vertex count, and polyhedra are walked by increasing index,
    // which fixes the first-meeting numbering.
    std::unique_ptr<List> list{new List{nb_vertices()}};
    for (index_t polyhedron = 0; polyhedron < nb_polyhedra(); ++polyhedron) {
        list->add_polyhedron(layout_of(polyhedron), vertices_of(polyhedron));
    }
    return list;
}

template <index_t dimension>
void SolidMesh<dimension>::add_to_lists(index_t polyhedron) {
    // Either list may be null when disabled, so every hook checks it before forwarding.
    if (edges_) {
        edges_->add_polyhedron(layout_of(polyhedron), vertices_of(polyhedron));
    }
    if (facets_) {
        facets_->add_polyhedron(layout_of(polyhedron), vertices_of(polyhedron));
    }
}

template <index_t dimension>
void SolidMesh<dimension>::remove_from_lists(index_t polyhedron) {
    // Must run while the polyhedron still has its old vertices and layout, so that the same pairs
    // and facets are counted off as were counted on.
    if (edges_) {
        edges_->remove_polyhedron(layout_of(polyhedron),
                                  vertices_of(polyhedron));
    }
    if (facets_) {
        facets_->remove_polyhedron(layout_of(polyhedron),
                                   vertices_of(polyhedron));
    }
}

template <index_t dimension>
void SolidMesh<dimension>::remove_unused_list_entries() {
    if (edges_) {
        // Drops the entries whose use count has fallen to zero.
        edges_->list_.remove_unused();
    }
    if (facets_) {
        facets_->list_.remove_unused();
    }
}

template <index_t dimension>
void SolidMesh<dimension>::enable_edges() {
    // Enabling twice keeps the existing list and its attributes; only a null list is built.
    if (!edges_) {
        edges_ = build_list<SolidEdges>();
    }
}

template <index_t dimension>
void SolidMesh<dimension>::disable_edges() {
    // Enabling again rebuilds the same numbering from the polyhedra, but attributes set on the
    // dropped list are lost.
    edges_.reset();
}

template <index_t dimension>
const SolidEdges& SolidMesh<dimension>::edges() const {
    // Reading a list that is not enabled throws, naming the solid by its id.
    if (!edges_) {
        throw OpenQuarnMeshException(
            {}, ExceptionKind::INVALID_INPUT,
            concat("[SolidMesh::edges] The edge list is not enabled on solid ",
                   id().string()));
    }
    return *edges_;
}

template <index_t dimension>
void SolidMesh<dimension>::enable_facets() {
    if (!facets_) {
        facets_ = build_list<SolidFacets>();
    }
}

template <index_t dimension>
void SolidMesh<dimension>::disable_facets() {
    facets_.reset();
}

template <index_t dimension>
const SolidFacets& SolidMesh<dimension>::facets() const {
    if (!facets_) {
        throw OpenQuarnMeshException(
            {}, ExceptionKind::INVALID_INPUT,
            concat("[SolidMesh::facets] The facet list is not enabled on "
                   "solid ",
                   id().string()));
    }
    return *facets_;
}

template <index_t dimension>
void SolidMesh<dimension>::copy_solid_mesh(const SolidMesh& other) {
    // Vertex set and points first, then each array as a whole, so the copied indices match the
    // copied layouts.
    copy_vertex_set(other);
    this->copy_points(other);
    vertices_ = other.vertices_;
    vertex_starts_ = other.vertex_starts_;
    facet_starts_ = other.facet_starts_;
    layout_of_ = other.layout_of_;
    adjacents_ = other.adjacents_;
    polyhedra_around_ = other.polyhedra_around_;
    *layouts_ = *other.layouts_;
    // The lists are cloned, not shared, and a disabled list stays disabled in the copy.
    edges_ = other.edges_ ? other.edges_->clone() : nullptr;
    facets_ = other.facets_ ? other.facets_->clone() : nullptr;
    polyhedron_attributes_.copy(other.polyhedron_attributes_);
}

template <index_t dimension>
void SolidMesh<dimension>::on_vertices_created(index_t count) {
    // Every per-vertex structure grows by count together, so a new vertex index is valid in
    // polyhedra_around_ and in both lists.
    this->append_points(count);
    polyhedra_around_.resize(polyhedra_around_.size() + count);
    if (edges_) {
        edges_->list_.add_vertices(count);
    }
    if (facets_) {
        facets_->list_.add_vertices(count);
    }
}

template <index_t dimension>
void SolidMesh<dimension>::on_vertices_deleted(
    const std::vector<bool>& /*to_delete*/,
    const std::vector<index_t>& old2new) {
    // Only vertices no polyhedron uses are deleted: every stored vertex
    // has a new index.
    this->renumber_points(old2new);
    // old2new is indexed by old vertex, e.g. deleting vertex 4 of six turns a stored 5 into 4.
    for (auto& vertex : vertices_) {
        vertex = old2new[vertex];
    }
    detail::compact_values(polyhedra_around_, old2new);
    if (edges_) {
        edges_->list_.renumber_vertices(old2new);
    }
    if (facets_) {
        facets_->list_.renumber_vertices(old2new);
    }
}

namespace detail {
void register_solid_meshes() {
    // Registers the polyhedral and then the tetrahedral solid implementations.
    register_polyhedral_solids();
    register_tetrahedral_solids();
}
} // namespace detail

// Only the 3D solid is instantiated here.
template class SolidMesh<3>;
} // namespace quarn
