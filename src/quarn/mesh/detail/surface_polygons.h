#pragma once

#include <array>
#include <atomic>
#include <vector>

#include <absl/container/inlined_vector.h>
#include <absl/types/span.h>

#include <quarn/basic/index.h>
#include <quarn/mesh/surface_polygon_tables.h>

namespace quarn {
namespace detail {
// Polygon storage shared by every surface mesh, whatever its dimension.
//
// Polygon p owns the "slots" first_slot(p) to first_slot(p + 1) - 1, one
// per local vertex and per local edge: slot first_slot(p) + k holds local
// vertex k and the adjacency of local edge k (from local vertex k to
// local vertex k + 1 modulo the vertex count). Each vertex lists the
// polygons containing it, once each, by increasing index.
//
// Indices are checked by the callers (SurfaceMesh, SurfaceMeshBuilder);
// this class trusts them.
class SurfacePolygons {
public:
    // The polygons containing one vertex, by increasing index. Six fit a
    // vertex inside a regular triangulation without a heap allocation.
    using IncidentPolygons = absl::InlinedVector<index_t, 6>;

    // Returns the number of polygons.
    index_t nb_polygons() const {
        return static_cast<index_t>(offsets_.size() - 1);
    }

    // Returns the total number of polygon vertices (and polygon edges).
    index_t nb_slots() const { return static_cast<index_t>(vertices_.size()); }

    // Returns the number of vertices the incidence lists cover.
    index_t nb_vertices() const {
        return static_cast<index_t>(incident_polygons_.size());
    }

    // Returns the slot of local vertex 0 of `polygon`; `polygon` may be
    // nb_polygons(), giving nb_slots().
    index_t first_slot(index_t polygon) const { return offsets_[polygon]; }

    // Returns the number of vertices of `polygon`.
    index_t nb_polygon_vertices(index_t polygon) const {
        return offsets_[polygon + 1] - offsets_[polygon];
    }

    // Returns the vertices of `polygon` in order.
    absl::Span<const index_t> polygon_vertices(index_t polygon) const {
        return {vertices_.data() + offsets_[polygon],
                nb_polygon_vertices(polygon)};
    }

    // Returns the vertex held by `slot`.
    index_t slot_vertex(index_t slot) const { return vertices_[slot]; }

    // Returns the two vertices of local edge `edge` of `polygon`, in
    // polygon order.
    std::array<index_t, 2> edge_vertices(index_t polygon,
                                         local_index_t edge) const;

    // Returns the polygon adjacent to the polygon edge of `slot`, NO_ID
    // when none.
    index_t adjacent_polygon(index_t slot) const {
        return adjacent_polygons_[slot];
    }

    // Returns the local edge of adjacent_polygon(slot) across the polygon
    // edge of `slot`.
    local_index_t adjacent_edge(index_t slot) const {
        return adjacent_edges_[slot];
    }

    // Returns the tables as stored.
    SurfacePolygonTables tables() const {
        return {offsets_, vertices_, adjacent_polygons_, adjacent_edges_};
    }

    // Returns the polygons containing `vertex`.
    const IncidentPolygons& incident_polygons(index_t vertex) const {
        return incident_polygons_[vertex];
    }

    // Tells whether local edge `edge` of `polygon` joins `v0` and `v1` in
    // either orientation.
    bool edge_joins(index_t polygon, local_index_t edge, index_t v0,
                    index_t v1) const {
        const auto ends = edge_vertices(polygon, edge);
        return (ends[0] == v0 && ends[1] == v1) ||
               (ends[0] == v1 && ends[1] == v0);
    }

    // Returns the first local edge of `polygon` joining `v0` and `v1` in
    // either orientation, skipping local edge `excluded`; NO_LID when none.
    local_index_t find_edge(index_t polygon, index_t v0, index_t v1,
                            local_index_t excluded = NO_LID) const;

    // Appends `count` vertices used by no polygon.
    void add_vertices(index_t count);

    // Appends a polygon without adjacency and returns its index. The
    // vertices exist and the counts fit the index type.
    index_t create_polygon(absl::Span<const index_t> vertices);

    // Appends polygons without adjacency, polygon i holding entries
    // offsets[i] to offsets[i + 1] - 1 of `vertices` (offsets[0] is 0),
    // as create_polygon one after the other would, and returns the index
    // of the first. Checked as create_polygon is.
    index_t create_polygons(absl::Span<const index_t> offsets,
                            absl::Span<const index_t> vertices);

    // Puts `vertex` at local vertex `local` of `polygon` and updates the
    // incidence lists; adjacency is left as it is.
    void set_polygon_vertex(index_t polygon, local_index_t local,
                            index_t vertex);

    // Reverses the vertex order of `polygon` after its local vertex 0: old
    // local edge e becomes local edge n - 1 - e with its adjacency, and
    // the records of the neighbours pointing to it follow. Vertices and
    // incidence lists are unchanged.
    void reverse_polygon(index_t polygon);

    // Sets the adjacency of the polygon edge of `slot` (one side only);
    // NO_ID and NO_LID clear it. Calls on distinct slots may run
    // concurrently.
    void set_adjacent(index_t slot, index_t polygon, local_index_t edge) {
        adjacent_polygons_[slot] = polygon;
        adjacent_edges_[slot] = edge;
        forget_known_states();
    }

    // Recomputes every adjacency from the vertices: two polygon edges are
    // adjacent when they join the same two distinct vertices, in either
    // orientation, and no other polygon edge joins them.
    void compute_adjacencies();

    // Tells whether the adjacency is what compute_adjacencies() would give
    // now: it has run since the last edit that could change its result.
    // Polygon reversal and permutation and vertex renumbering carry the
    // adjacency along and keep this; new polygons, vertex changes,
    // deletions and set_adjacent clear it.
    bool adjacencies_current() const { return adjacencies_current_.get(); }

    // Tells whether the polygons around each vertex are known to form a
    // single fan (see mark_single_fans). Polygon reversal and permutation
    // and vertex renumbering keep this; new polygons, vertex changes,
    // deletions and adjacency edits or computations clear it.
    bool single_fans() const { return single_fans_.get(); }

    // Records that the polygons around each vertex form a single fan, as a
    // fan search over the current vertices and adjacency has just found.
    void mark_single_fans() { single_fans_.set(true); }

    // Tells whether adjacent polygons are known to run their shared edges
    // in opposite directions (see mark_consistent_orientations). Polygon
    // permutation and vertex renumbering keep this; new polygons, vertex
    // changes, reversals, deletions and adjacency edits or computations
    // clear it.
    bool consistent_orientations() const {
        return consistent_orientations_.get();
    }

    // Records that adjacent polygons run their shared edges in opposite
    // directions, as an orientation repair has just made sure.
    void mark_consistent_orientations() { consistent_orientations_.set(true); }

    // Removes the polygons whose `old2new` entry is NO_ID, moves the others
    // to their entry (increasing, as AttributeManager::delete_elements
    // numbers them) and clears adjacency towards removed polygons.
    void delete_polygons(const std::vector<index_t>& old2new);

    // Moves every polygon to its entry in `old2new`, a permutation, with
    // its vertices and adjacency; returns, for every new slot, its old
    // slot when `slot_sources` is set (nothing otherwise).
    std::vector<index_t> permute_polygons(const std::vector<index_t>& old2new,
                                          bool slot_sources);

    // Renumbers the vertices with `old2new`, a compaction or a
    // permutation; removed vertices are used by no polygon.
    void renumber_vertices(const std::vector<index_t>& old2new);

private:
    // Clears what is known of the adjacency, the fans and the
    // orientations: for edits that may change any of them.
    void forget_known_states() {
        adjacencies_current_.set(false);
        single_fans_.set(false);
        consistent_orientations_.set(false);
    }

    // A flag that concurrent set_adjacent calls may clear together.
    class SharedFlag {
    public:
        SharedFlag() = default;
        SharedFlag(const SharedFlag& other) : value_(other.get()) {}
        SharedFlag& operator=(const SharedFlag& other) {
            set(other.get());
            return *this;
        }
        bool get() const { return value_.load(std::memory_order_relaxed); }
        void set(bool value) { value_.store(value, std::memory_order_relaxed); }

    private:
        std::atomic<bool> value_{false};
    };

    std::vector<index_t> offsets_{0};
    std::vector<index_t> vertices_;
    std::vector<index_t> adjacent_polygons_;
    std::vector<local_index_t> adjacent_edges_;
    std::vector<IncidentPolygons> incident_polygons_;
    // An empty mesh has no adjacency to compute, but stays conservative.
    SharedFlag adjacencies_current_;
    SharedFlag single_fans_;
    SharedFlag consistent_orientations_;
};
} // namespace detail
} // namespace quarn
