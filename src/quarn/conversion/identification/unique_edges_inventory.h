#pragma once

#include <array>
#include <optional>
#include <utility>
#include <vector>

#include <absl/container/inlined_vector.h>
#include <absl/types/span.h>

#include <quarn/basic/uuid.h>
#include <quarn/conversion/conversion_export.h>
#include <quarn/mesh/element_identifiers.h>

namespace quarn {
class Relationships;

namespace internal {
class UniqueEdgesInventoryFiller;

// A polygon edge of one of the inventory's surfaces.
struct InventoryPolygonEdge {
    // Index of the surface in UniqueEdgesInventory::surface().
    index_t surface;
    PolygonEdge polygon_edge;

    friend bool operator==(const InventoryPolygonEdge& a,
                           const InventoryPolygonEdge& b) {
        return a.surface == b.surface && a.polygon_edge == b.polygon_edge;
    }
};

// The polygon edges on one unique edge, in the order met.
using InventoryPolygonEdges = absl::InlinedVector<InventoryPolygonEdge, 2>;

// The surfaces around a unique edge with the number of their polygon edges
// on it (2 for a surface lying on both sides), in the order met.
using SurfacesAroundEdge = absl::InlinedVector<std::pair<uuid, index_t>, 2>;

// Every polygon edge of every surface of a model, seen through unique
// vertices. A unique edge is the unordered pair of the unique vertices of
// a polygon edge; unique edges are numbered densely from 0 in the order
// they are first met, walking the surfaces in model order, their polygons
// and local edges in increasing order. Polygon edges whose two ends are one
// unique vertex (zero length once welded) belong to no unique edge.
//
// For each unique edge the inventory keeps its polygon edges, in the order
// met, and the number of distinct polygons around it: polygons are
// compared by the cycle of their unique vertices in either direction, so
// two coincident polygons of two surfaces count once.
//
// A polygon edge is stored as its polygon alone, numbered over every
// surface: 4 bytes, where a whole (surface, polygon, local edge) entry
// would take 12. The local edge is found again, when asked for, among the
// few edges of the polygon.
class QUARN_CONVERSION_API UniqueEdgesInventory {
public:
    // Builds an empty inventory.
    UniqueEdgesInventory();

    // Returns the number of unique edges.
    index_t nb_edges() const {
        return static_cast<index_t>(group_of_edge_.size());
    }

    // Returns the unique edge of two unique vertices, in either order.
    std::optional<index_t>
    edge_index(const std::array<index_t, 2>& unique_vertices) const;

    // Returns the unique vertices of a unique edge, smaller first. Throws
    // std::out_of_range ("absl::linked_hash_map::at") for an unknown edge,
    // as do the other queries by edge index.
    std::array<index_t, 2> edge_vertices(index_t edge) const;

    // Returns the polygon edges lying on a unique edge, in the order met.
    InventoryPolygonEdges polygon_edges(index_t edge) const;

    // Returns the number of distinct polygons around a unique edge.
    index_t nb_polygons(index_t edge) const;

    // Returns the uuid of the inventory's surface `surface`.
    const uuid& surface(index_t surface) const { return surfaces_[surface]; }

    // Tells whether a unique edge must carry a line: it does unless exactly
    // two distinct polygons meet there and all the surfaces on it are items
    // of the same collections (read in `relationships`).
    bool is_boundary_edge(index_t edge,
                          const Relationships& relationships) const;

    // Returns the surfaces around the unique edge of two unique vertices,
    // empty when they form no unique edge.
    SurfacesAroundEdge
    surfaces_around(const std::array<index_t, 2>& unique_vertices) const;

private:
    friend class UniqueEdgesInventoryFiller;

    // A group of polygon edges (see polygons_) with its smaller unique
    // vertex.
    struct Group {
        index_t index;
        index_t low;
    };

    void check(index_t edge) const;
    Group group_of(index_t edge) const;
    // The group of a pair of unique vertices, in either order.
    std::optional<index_t>
    find_group(const std::array<index_t, 2>& unique_vertices) const;
    // Index in surfaces_ of the surface of a polygon numbered over all.
    index_t surface_of(index_t polygon) const;

    std::vector<uuid> surfaces_;
    // Polygons of surface s are numbered from polygon_bases_[s] to
    // polygon_bases_[s + 1] - 1 over all the surfaces.
    std::vector<index_t> polygon_bases_;
    // Polygon p owns the slots [offsets_[p], offsets_[p + 1]) of uniques_,
    // the unique vertices of its vertices in order.
    std::vector<index_t> offsets_;
    std::vector<index_t> uniques_;
    // The polygon edges on unique edge (low, high) form a group. Groups
    // are sorted by low, then high; those on low are groups
    // [low_groups_[low], low_groups_[low + 1]), group_high_ giving their
    // high. Group g holds the polygons [group_begin_[g], group_begin_[g +
    // 1]) of polygons_, in walk order: a polygon going twice along the
    // edge is there twice.
    std::vector<index_t> low_groups_;
    std::vector<index_t> group_high_;
    std::vector<index_t> group_begin_;
    std::vector<index_t> polygons_;
    // Unique edges are numbered in the order first met, groups by pair.
    std::vector<index_t> edge_of_group_;
    std::vector<index_t> group_of_edge_;
    // Number of distinct polygons around each group.
    std::vector<index_t> nb_polygons_;
};

// Returns the inventory of the surfaces of `model` (Section or BRep).
// Linear in the number of polygon edges. Throws
// QuarnConversionModelException (kind 0) when a polygon vertex has no
// unique vertex.
template <typename Model>
QUARN_CONVERSION_API UniqueEdgesInventory
compute_unique_edges_inventory(const Model& model);

// Returns what UniqueEdgesInventory::surfaces_around would answer for the
// current surfaces of `model`, read from the polygons around the surface
// vertices on unique_vertices[0] instead of an inventory: the same
// surfaces and counts, in the order of those vertices' registrations.
// Costs a few polygons per question, where an inventory costs a pass over
// every polygon edge: the answer of choice once the surfaces have changed
// and only a few edges are asked about.
template <typename Model>
QUARN_CONVERSION_API SurfacesAroundEdge surfaces_around_unique_edge(
    const Model& model, const std::array<index_t, 2>& unique_vertices);
} // namespace internal
} // namespace quarn
