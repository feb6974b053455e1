#pragma once

#include <array>
#include <memory>
#include <optional>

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

// The distinct edges of a solid's polyhedra, one entry per vertex pair,
// with their attributes; SolidMesh::enable_edges() makes it.
//
// Numbering: walking the polyhedra by increasing index, each polyhedron's
// facets in local order and each facet's edges from its vertex k to
// k + 1, every edge not met before is appended, with the vertex order of
// that first meeting. While the list is enabled it follows the builder:
// new polyhedra append their new edges in the same walk order; deleting
// polyhedra removes the edges no remaining polyhedron uses and compacts
// the rest in their relative order, attributes following; moving a
// polyhedron vertex does the same as deleting the polyhedron and creating
// it again with the new vertex; deleting vertices renumbers the stored
// vertices.
class QUARN_MESH_API SolidEdges {
public:
    ~SolidEdges();
    SolidEdges(const SolidEdges&) = delete;
    SolidEdges& operator=(const SolidEdges&) = delete;

    // Returns the number of edges.
    index_t nb_edges() const { return list_.size(); }

    // Returns the two vertices of `edge`, in the order of its first
    // meeting. Throws OpenQuarnMeshException (kind 0) when `edge` is out of
    // range.
    const std::array<index_t, 2>& edge_vertices(index_t edge) const;

    // Returns the edge joining the two vertices, in either order; empty
    // when none. Throws OpenQuarnMeshException (kind 0) when a vertex is
    // out of range.
    std::optional<index_t>
    edge_from_vertices(const std::array<index_t, 2>& vertices) const;

    // Returns the manager of the edge attributes.
    AttributeManager& edge_attribute_manager() const {
        return list_.attribute_manager();
    }

private:
    template <index_t dimension>
    friend class SolidMesh;
    template <index_t dimension>
    friend class SolidMeshBuilder;

    explicit SolidEdges(index_t nb_vertices);

    // Returns a deep copy, attributes and numbering included.
    std::unique_ptr<SolidEdges> clone() const;

    // Counts the edges of a polyhedron of `layout` and `vertices`,
    // appending the new ones.
    void add_polyhedron(const detail::SolidLayout& layout,
                        absl::Span<const index_t> vertices);

    // Counts one use less of each edge of the polyhedron.
    void remove_polyhedron(const detail::SolidLayout& layout,
                           absl::Span<const index_t> vertices);

    detail::SolidElementList<std::array<index_t, 2>> list_;
};
} // namespace quarn
