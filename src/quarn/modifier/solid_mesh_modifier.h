#pragma once

#include <array>
#include <memory>
#include <utility>
#include <vector>

#include <absl/types/span.h>

#include <quarn/basic/index.h>
#include <quarn/geometry/point.h>
#include <quarn/modifier/modifier_export.h>

namespace quarn {
template <index_t dimension>
class SolidMesh;
template <index_t dimension>
class SolidMeshBuilder;

// What one split of a solid mesh did. Edge and facet pairs refer to the
// mesh's edge and facet lists and are reported only for the lists that are
// enabled.
struct SplitSolidInfo {
    // The vertex the split added.
    index_t new_vertex{NO_ID};
    // Each replaced polyhedron (inactive until clean()) with a polyhedron
    // replacing it.
    std::vector<std::pair<index_t, index_t>> polyhedra;
    // Each new edge that is a piece of an old edge, with that old edge:
    // the two halves of a split edge.
    std::vector<std::pair<index_t, index_t>> edges;
    // Each new facet that is a piece of an old facet, with that old facet.
    // Edges and facets inside the old polyhedra are not reported.
    std::vector<std::pair<index_t, index_t>> facets;
};

// Splits polyhedra of a solid mesh without renumbering anything until
// clean(): new polyhedra get fresh indices, replaced ones stay in the mesh,
// reported inactive. Splits may hit polyhedra created by earlier splits.
// Facet adjacency is kept right around every split.
//
// An edge split on vertex pair (a, b) replaces every active polyhedron
// having that edge: a tetrahedron becomes two, one with b and one with a
// replaced by the new vertex; another polyhedron gets the new vertex
// inserted between a and b in every facet holding that edge. A facet split
// replaces the polyhedra holding the facet: a tetrahedron becomes three,
// each with one facet vertex replaced by the new vertex; another polyhedron
// gets the facet replaced by a fan of triangles around the new vertex.
// New polyhedra copy the replaced polyhedron's attributes. Orientation is
// kept.
template <index_t dimension>
class QUARN_MODIFIER_API SolidMeshModifier {
public:
    // Old-to-new tables of clean(), NO_ID for deleted items; the edge and
    // facet tables are empty when the list is not enabled.
    struct CleanInfo {
        std::vector<index_t> vertices;
        std::vector<index_t> polyhedra;
        std::vector<index_t> edges;
        std::vector<index_t> facets;
    };

    // Keeps references to both; they must outlive the modifier.
    SolidMeshModifier(const SolidMesh<dimension>& mesh,
                      SolidMeshBuilder<dimension>& builder);
    ~SolidMeshModifier();
    SolidMeshModifier(SolidMeshModifier&&) noexcept;

    // Adds a vertex at `point` (attributes interpolated along the edge) and
    // splits edge `edge` of the mesh's edge list there. Throws
    // OpenQuarnMeshException (kind 0) when the edge list is not enabled or
    // `edge` is out of range or no longer used by an active polyhedron.
    SplitSolidInfo split_edge(index_t edge, const Point<dimension>& point);

    // Splits the active polyhedra having an edge on `vertices` at the
    // existing vertex `new_vertex`.
    SplitSolidInfo split_edge(const std::array<index_t, 2>& vertices,
                              index_t new_vertex);

    // Adds a vertex at `point` (attributes interpolated in the facet) and
    // splits facet `facet` of the mesh's facet list there. Throws
    // OpenQuarnMeshException (kind 0) when the facet list is not enabled or
    // `facet` is out of range or no longer on an active polyhedron.
    SplitSolidInfo split_facet(index_t facet, const Point<dimension>& point);

    // Splits the active polyhedra having a facet with exactly the vertex
    // set `vertices` at the existing vertex `new_vertex`.
    SplitSolidInfo split_facet(absl::Span<const index_t> vertices,
                               index_t new_vertex);

    // Tells whether `polyhedron` has not been replaced by a split.
    bool is_polyhedron_active(index_t polyhedron) const;

    // Tells whether some polyhedron is waiting for clean().
    bool has_inactive_polyhedra() const;

    // Deletes the inactive polyhedra (vertices stay: the vertex table is
    // the identity) and returns the tables.
    CleanInfo clean();

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};
} // namespace quarn
