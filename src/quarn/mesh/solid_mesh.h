#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <absl/container/inlined_vector.h>
#include <absl/types/span.h>

#include <quarn/mesh/element_identifiers.h>
#include <quarn/mesh/mesh_points.h>
#include <quarn/mesh/solid_edges.h>
#include <quarn/mesh/solid_facets.h>
#include <quarn/mesh/vertex_set.h>

namespace quarn {
template <index_t dimension>
class SolidMeshBuilder;
namespace detail {
struct SolidLayout;
class SolidLayouts;
} // namespace detail

// Mesh vertices of a polyhedron, in local order.
using PolyhedronVertices = absl::InlinedVector<index_t, 8>;

// Polyhedra of space, numbered from 0, each a list of distinct mesh
// vertices (its local vertices) and a list of facets, each facet a list of
// at least 3 local vertices. Facet f of polyhedron p is PolyhedronFacet
// {p, f}; its vertices keep the order the polyhedron was created with.
//
// Adjacency is kept per facet and may be one-sided: a facet is on the
// border exactly when it has no adjacent polyhedron.
// SolidMeshBuilder::compute_polyhedron_adjacencies() pairs two facets
// when they, and no other facet, have the same vertex set, whatever their
// orientation; facets shared by three polyhedra or more stay on the border.
//
// Each vertex knows every polyhedron that uses it, whatever the adjacency.
// Optional lists of the distinct edges and facets (edges(), facets())
// follow every builder change while enabled.
//
// Concurrent const queries are safe: nothing is computed lazily.
// Implementations: PolyhedralSolid and TetrahedralSolid.
template <index_t dimension>
class QUARN_MESH_API SolidMesh : public VertexSet,
                                 public MeshPoints<dimension> {
    static_assert(dimension == 3, "solid meshes live in space");

public:
    ~SolidMesh() override;

    // Returns a new empty solid of the default PolyhedralSolid
    // implementation.
    static std::unique_ptr<SolidMesh> create();

    // Returns a new empty solid of implementation `impl`. Throws
    // OpenQuarnMeshException (kind 0) when `impl` is unknown or not a
    // solid.
    static std::unique_ptr<SolidMesh> create(const MeshImpl& impl);

    // Returns a deep copy (see VertexSet::clone_vertex_set), enabled edge
    // and facet lists included with their numbering and attributes.
    std::unique_ptr<SolidMesh> clone() const;

    // Returns the number of polyhedra.
    index_t nb_polyhedra() const {
        return static_cast<index_t>(layout_of_.size());
    }

    // The queries below throw OpenQuarnMeshException (kind 0) when a
    // polyhedron, local vertex, facet or mesh vertex is out of range.

    // Returns the number of vertices of `polyhedron`.
    index_t nb_polyhedron_vertices(index_t polyhedron) const;

    // Returns the mesh vertex at a local vertex of a polyhedron.
    index_t polyhedron_vertex(const PolyhedronVertex& polyhedron_vertex) const;

    // Returns the mesh vertices of `polyhedron`, in local order.
    PolyhedronVertices polyhedron_vertices(index_t polyhedron) const;

    // Returns the number of facets of `polyhedron`.
    index_t nb_polyhedron_facets(index_t polyhedron) const;

    // Returns the number of vertices of a polyhedron facet.
    index_t nb_polyhedron_facet_vertices(const PolyhedronFacet& facet) const;

    // Returns the mesh vertex at position `vertex_id` of a polyhedron
    // facet.
    index_t polyhedron_facet_vertex(
        const PolyhedronFacetVertex& polyhedron_facet_vertex) const;

    // Returns the mesh vertices of a polyhedron facet, in the facet's
    // order.
    PolyhedronFacetVertices
    polyhedron_facet_vertices(const PolyhedronFacet& facet) const;

    // Returns the local vertices of a polyhedron facet, in the facet's
    // order: with vertex_in_polyhedron they let a caller create a
    // polyhedron elsewhere with the same facets.
    std::vector<local_index_t>
    polyhedron_facet_local_vertices(const PolyhedronFacet& facet) const;

    // Returns the polyhedron across `facet`; empty on the border.
    std::optional<index_t>
    polyhedron_adjacent(const PolyhedronFacet& facet) const;

    // Returns the facet of the adjacent polyhedron with the vertex set of
    // `facet` (its first one); empty on the border. Also throws
    // OpenQuarnMeshException (kind 0) when the adjacent polyhedron has no
    // such facet any more (a vertex was moved since the adjacency was set).
    std::optional<PolyhedronFacet>
    polyhedron_adjacent_facet(const PolyhedronFacet& facet) const;

    // Tells whether `facet` has no adjacent polyhedron.
    bool is_polyhedron_facet_on_border(const PolyhedronFacet& facet) const;

    // Returns the local index of mesh vertex `vertex` in `polyhedron`;
    // empty when the polyhedron does not use it.
    std::optional<local_index_t> vertex_in_polyhedron(index_t polyhedron,
                                                      index_t vertex) const;

    // Returns a polyhedron facet with exactly the vertex set of `vertices`,
    // whatever their order: the first one by polyhedron index, then facet
    // index; empty when none. Also throws OpenQuarnMeshException (kind 0)
    // when fewer than 3 vertices are given.
    std::optional<PolyhedronFacet>
    polyhedron_facet_from_vertices(absl::Span<const index_t> vertices) const;

    // Returns every polyhedron using `vertex`, with the vertex's local
    // index, by increasing polyhedron index, whatever the adjacency.
    std::vector<PolyhedronVertex> polyhedra_around_vertex(index_t vertex) const;

    // Tells whether `vertex` lies on a border facet.
    bool is_vertex_on_border(index_t vertex) const;

    // Tells whether no polyhedron uses `vertex`.
    bool is_vertex_isolated(index_t vertex) const override;

    // Returns the mean of the points of the polyhedron's vertices.
    Point<dimension> polyhedron_barycenter(index_t polyhedron) const;

    // Returns the volume bounded by the polyhedron's facets: the sum of the
    // signed volumes of the tetrahedra joining the barycenter to a fan
    // triangulation of each facet from its first vertex. Positive when the
    // right-hand normals of the facets point outwards, negative when they
    // all point inwards. Exact for planar facets.
    double polyhedron_volume(index_t polyhedron) const;

    // Tells whether the polyhedron is degenerate: an edge of no length up
    // to rounding (is_negligible_length), or a thickness (three times its
    // absolute volume over the area of its largest facet, the smallest
    // height for a tetrahedron) negligible against its longest edge
    // (is_negligible_area). Independent of units and placement.
    bool is_polyhedron_degenerated(index_t polyhedron) const;

    // Returns the manager of the polyhedron attributes.
    AttributeManager& polyhedron_attribute_manager() const {
        return polyhedron_attributes_;
    }

    // Tells whether the edge list is enabled.
    bool are_edges_enabled() const { return edges_ != nullptr; }

    // Builds the edge list (see SolidEdges for its numbering); does nothing
    // when it is enabled. Linear in the number of polyhedron edges.
    void enable_edges();

    // Drops the edge list and its attributes.
    void disable_edges();

    // Returns the edge list. Throws OpenQuarnMeshException (kind 0) when
    // it is not enabled.
    const SolidEdges& edges() const;

    // Tells whether the facet list is enabled.
    bool are_facets_enabled() const { return facets_ != nullptr; }

    // Builds the facet list (see SolidFacets for its numbering); does
    // nothing when it is enabled. Linear in the number of polyhedron
    // facets.
    void enable_facets();

    // Drops the facet list and its attributes.
    void disable_facets();

    // Returns the facet list. Throws OpenQuarnMeshException (kind 0) when
    // it is not enabled.
    const SolidFacets& facets() const;

protected:
    SolidMesh();

    // Copies everything of `other` into this empty solid.
    void copy_solid_mesh(const SolidMesh& other);

    // Throw OpenQuarnMeshException (kind 0) naming `operation` when the
    // polyhedron, or its local vertex or facet, is out of range.
    void check_polyhedron(index_t polyhedron, const char* operation) const;
    void check_polyhedron_vertex(const PolyhedronVertex& polyhedron_vertex,
                                 const char* operation) const;
    void check_polyhedron_facet(const PolyhedronFacet& facet,
                                const char* operation) const;

private:
    friend class SolidMeshBuilder<dimension>;

    void on_vertices_created(index_t count) override;
    void on_vertices_deleted(const std::vector<bool>& to_delete,
                             const std::vector<index_t>& old2new) override;

    // The mesh vertices and the layout of a polyhedron in range.
    absl::Span<const index_t> vertices_of(index_t polyhedron) const;
    const detail::SolidLayout& layout_of(index_t polyhedron) const;

    // Index of the adjacency slot of a facet in range.
    index_t facet_slot(const PolyhedronFacet& facet) const {
        return facet_starts_[facet.polyhedron_id] + facet.facet_id;
    }

    // Count the edges and facets of `polyhedron` in the enabled lists, one
    // use more or one use less.
    void add_to_lists(index_t polyhedron);
    void remove_from_lists(index_t polyhedron);

    // Deletes the entries of the enabled lists that no polyhedron uses.
    void remove_unused_list_entries();

    // Returns a List (SolidEdges or SolidFacets) of every polyhedron.
    template <typename List>
    std::unique_ptr<List> build_list() const;

    // Returns the first facet of `polyhedron`, other than `skip`, whose
    // vertex set is that of `vertices` (distinct).
    std::optional<local_index_t> find_facet(index_t polyhedron,
                                            absl::Span<const index_t> vertices,
                                            const PolyhedronFacet& skip) const;

    // Polyhedron p uses vertices_[vertex_starts_[p]] to
    // [vertex_starts_[p + 1]]; its facets are those of layout
    // layout_of_[p] and their adjacent polyhedra (or NO_ID) are
    // adjacents_[facet_starts_[p]] onwards, in facet order.
    std::vector<index_t> vertices_;
    std::vector<index_t> vertex_starts_{0};
    std::vector<index_t> facet_starts_{0};
    std::vector<index_t> layout_of_;
    std::vector<index_t> adjacents_;
    // Per vertex, the polyhedra using it, in increasing order.
    std::vector<absl::InlinedVector<index_t, 8>> polyhedra_around_;
    std::unique_ptr<detail::SolidLayouts> layouts_;
    std::unique_ptr<SolidEdges> edges_;
    std::unique_ptr<SolidFacets> facets_;
    mutable AttributeManager polyhedron_attributes_;
};

using SolidMesh3D = SolidMesh<3>;
} // namespace quarn
