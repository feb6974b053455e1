#pragma once

#include <memory>
#include <optional>

#include <absl/container/inlined_vector.h>
#include <absl/types/span.h>

#include <quarn/basic/index.h>
#include <quarn/mesh/detail/solid_element_list.h>
#include <quarn/mesh/mesh_export.h>

namespace quarn {
template <index_t dimension>
class SolidMesh;
template <index_t dimension>
class SolidMeshBuilder;
namespace detail {
struct SolidLayout;
} // namespace detail

// Mesh vertices of a polyhedron facet, in the facet's order.
using PolyhedronFacetVertices = absl::InlinedVector<index_t, 4>;

// The distinct facets of a solid's polyhedra, one entry per vertex set,
// with their attributes; SolidMesh::enable_facets() makes it.
//
// Numbering: walking the polyhedra by increasing index and each
// polyhedron's facets in local order, every facet whose vertex set was not
// met before is appended, with the vertex order of that first meeting.
// While the list is enabled it follows the builder: new polyhedra append
// their new facets in local order; deleting polyhedra removes the facets
// no remaining polyhedron uses and compacts the rest in their relative
// order, attributes following; moving a polyhedron vertex does the same
// as deleting the polyhedron and creating it again with the new vertex;
// deleting vertices renumbers the stored vertices.
class QUARN_MESH_API SolidFacets {
public:
    ~SolidFacets();
    SolidFacets(const SolidFacets&) = delete;
    SolidFacets& operator=(const SolidFacets&) = delete;

    // Returns the number of facets.
    index_t nb_facets() const { return list_.size(); }

    // Returns the vertices of `facet`, in the order of its first meeting.
    // Throws OpenQuarnMeshException (kind 0) when `facet` is out of range.
    const PolyhedronFacetVertices& facet_vertices(index_t facet) const;

    // Returns the facet with exactly the vertex set of `vertices`, in any
    // order; empty when none. Throws OpenQuarnMeshException (kind 0) when
    // fewer than 3 vertices are given or one is out of range.
    std::optional<index_t>
    facet_from_vertices(absl::Span<const index_t> vertices) const;

    // Returns the manager of the facet attributes.
    AttributeManager& facet_attribute_manager() const {
        return list_.attribute_manager();
    }

private:
    template <index_t dimension>
    friend class SolidMesh;
    template <index_t dimension>
    friend class SolidMeshBuilder;

    explicit SolidFacets(index_t nb_vertices);

    // Returns a deep copy, attributes and numbering included.
    std::unique_ptr<SolidFacets> clone() const;

    // Counts the facets of a polyhedron of `layout` and `vertices`,
    // appending the new ones.
    void add_polyhedron(const detail::SolidLayout& layout,
                        absl::Span<const index_t> vertices);

    // Counts one use less of each facet of the polyhedron.
    void remove_polyhedron(const detail::SolidLayout& layout,
                           absl::Span<const index_t> vertices);

    detail::SolidElementList<PolyhedronFacetVertices> list_;
};
} // namespace quarn
