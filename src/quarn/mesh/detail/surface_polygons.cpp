/*
 * Keeps the polygons of a surface as flat per-slot arrays: offsets_ bounds each polygon's slots,
 * and slot e of a polygon holds the first vertex of its edge e, the adjacent polygon across that
 * edge and that polygon's local edge. Every vertex also has a sorted, duplicate-free list of the
 * polygons using it, which each edit keeps in step. Edits that may change adjacency call
 * forget_known_states(); compute_adjacencies() rebuilds adjacencies from edge groups and marks
 * them current, while reverse_polygon updates them in place.
 */
#include <quarn/mesh/detail/surface_polygons.h>

#include <algorithm>

#include <quarn/basic/concat.h>
#include <quarn/basic/detail/prefetch.h>
#include <quarn/basic/openquarn_exception.h>
#include <quarn/mesh/detail/surface_edge_groups.h>

namespace quarn {
namespace detail {
std::array<index_t, 2>
SurfacePolygons::edge_vertices(index_t polygon, local_index_t edge) const {
    return tables().edge_vertices(polygon, edge);
}

// Skipping `excluded` lets a caller pass the first match back in to find a second edge joining the
// same two vertices.
local_index_t SurfacePolygons::find_edge(index_t polygon, index_t v0,
                                         index_t v1,
                                         local_index_t excluded) const {
    const auto size = nb_polygon_vertices(polygon);
    for (index_t edge = 0; edge < size; ++edge) {
        const auto local = static_cast<local_index_t>(edge);
        if (local != excluded && edge_joins(polygon, local, v0, v1)) {
            return local;
        }
    }
    return NO_LID;
}

void SurfacePolygons::add_vertices(index_t count) {
    // New vertices start with empty incidence lists.
    incident_polygons_.resize(incident_polygons_.size() + count);
}

index_t SurfacePolygons::create_polygon(absl::Span<const index_t> vertices) {
    // A single polygon is a batch whose offsets are just its begin and end.
    const index_t offsets[] = {0, static_cast<index_t>(vertices.size())};
    return create_polygons(offsets, vertices);
}

index_t SurfacePolygons::create_polygons(absl::Span<const index_t> offsets,
                                         absl::Span<const index_t> vertices) {
    forget_known_states();
    const auto first = nb_polygons();
    // offsets are relative to `vertices`: polygon p of the batch uses vertices[offsets[p - 1]] to
    // [offsets[p]], shifted by base into the stored slots. New slots start with no adjacency.
    const auto base = static_cast<index_t>(vertices_.size());
    vertices_.insert(vertices_.end(), vertices.begin(), vertices.end());
    adjacent_polygons_.resize(vertices_.size(), NO_ID);
    adjacent_edges_.resize(vertices_.size(), NO_LID);
    for (std::size_t p = 1; p < offsets.size(); ++p) {
        offsets_.push_back(base + offsets[p]);
        // New polygons have the largest indices: appending keeps every
        // list sorted, and a repeated vertex finds its polygon already at
        // the back.
        const auto polygon = static_cast<index_t>(first + p - 1);
        for (auto slot = offsets[p - 1]; slot < offsets[p]; ++slot) {
            // A repeated vertex is listed once, e.g. polygon 7 on vertices (4, 5, 4) adds 7 to
            // vertex 4's list a single time.
            auto& incident = incident_polygons_[vertices[slot]];
            if (incident.empty() || incident.back() != polygon) {
                incident.push_back(polygon);
            }
        }
    }
    // Returns the index of the first polygon created; the rest of the batch follows consecutively.
    return first;
}

void SurfacePolygons::set_polygon_vertex(index_t polygon, local_index_t local,
                                         index_t vertex) {
    auto& slot_vertex = vertices_[offsets_[polygon] + local];
    const auto previous = slot_vertex;
    // An unchanged vertex returns before any known state is forgotten.
    if (previous == vertex) {
        return;
    }
    slot_vertex = vertex;
    forget_known_states();
    const auto corners = polygon_vertices(polygon);
    // The polygon leaves the old vertex's list only if no other corner still uses that vertex.
    if (std::find(corners.begin(), corners.end(), previous) == corners.end()) {
        auto& incident = incident_polygons_[previous];
        incident.erase(std::find(incident.begin(), incident.end(), polygon));
    }
    // The new vertex may already be a corner, so the polygon is inserted in sorted place only when
    // absent. Adjacency slots are not changed here.
    auto& incident = incident_polygons_[vertex];
    const auto it = std::lower_bound(incident.begin(), incident.end(), polygon);
    if (it == incident.end() || *it != polygon) {
        incident.insert(it, polygon);
    }
}

void SurfacePolygons::reverse_polygon(index_t polygon) {
    // Only the orientation state is reset: the adjacencies are kept valid below rather than
    // forgotten.
    consistent_orientations_.set(false);
    const auto first = offsets_[polygon];
    const auto size = nb_polygon_vertices(polygon);
    const auto flipped = [size](local_index_t edge) {
        return static_cast<local_index_t>(size - 1 - edge);
    };
    // Records of other polygons on this polygon's edges, one-sided ones
    // included: such a polygon shares the edge's first vertex. Gathered
    // first: a polygon met twice must be updated once.
    absl::InlinedVector<index_t, 8> records;
    for (index_t e = 0; e < size; ++e) {
        for (const auto other : incident_polygons_[vertices_[first + e]]) {
            if (other == polygon) {
                continue;
            }
            for (auto slot = offsets_[other]; slot < offsets_[other + 1];
                 ++slot) {
                if (adjacent_polygons_[slot] == polygon &&
                    adjacent_edges_[slot] == e &&
                    std::find(records.begin(), records.end(), slot) ==
                        records.end()) {
                    records.push_back(slot);
                }
            }
        }
    }
    for (const auto slot : records) {
        adjacent_edges_[slot] = flipped(adjacent_edges_[slot]);
    }
    // Vertices 1 to n - 1 are reversed; edges e and n - 1 - e swap.
    std::reverse(vertices_.begin() + first + 1,
                 vertices_.begin() + first + size);
    // Slot e takes the data of old slot n - 1 - e, matching the edge swap; e.g. with n = 4, (a, b,
    // c, d) becomes (a, d, c, b), and old edge 0, a to b, is now edge 3, b to a.
    std::reverse(adjacent_polygons_.begin() + first,
                 adjacent_polygons_.begin() + first + size);
    std::reverse(adjacent_edges_.begin() + first,
                 adjacent_edges_.begin() + first + size);
    for (auto slot = first; slot < first + size; ++slot) {
        // Adjacencies of the polygon to itself were skipped when gathering records, so their edge
        // index is flipped here, after the move.
        if (adjacent_polygons_[slot] == polygon) {
            adjacent_edges_[slot] = flipped(adjacent_edges_[slot]);
        }
    }
}

void SurfacePolygons::compute_adjacencies() {
    forget_known_states();
    std::fill(adjacent_polygons_.begin(), adjacent_polygons_.end(), NO_ID);
    std::fill(adjacent_edges_.begin(), adjacent_edges_.end(), NO_LID);
    // Edges pair in either orientation, so two neighbours need not be consistently oriented to be
    // adjacent.
    for_each_surface_edge_group(
        *this,
        [this](index_t vertex, absl::Span<const SurfaceEdgeGroupEntry> group) {
            // One polygon edge is a border; three or more make a
            // non-manifold edge, read as a border on every side; an edge
            // from a vertex to itself has no side to share.
            if (group.size() != 2 || group[0].other_vertex == vertex) {
                return;
            }
            set_adjacent(group[0].slot, group[1].polygon, group[1].edge);
            set_adjacent(group[1].slot, group[0].polygon, group[0].edge);
        });
    // Marked current only after every group has been visited.
    adjacencies_current_.set(true);
}

void SurfacePolygons::delete_polygons(const std::vector<index_t>& old2new) {
    // Two polygon edges left alone on their vertex pair may now pair up,
    // and a fan may lose the polygon that joined its two halves.
    forget_known_states();
    // old2new holds one entry per polygon, NO_ID for deleted ones, and maps kept polygons to
    // increasing indices.
    const auto nb_old = nb_polygons();
    index_t kept_polygons = 0;
    index_t kept_slots = 0;
    // In place: kept data only moves towards the front, and the old end of
    // each polygon is read before its entry can be overwritten.
    auto begin = offsets_[0];
    for (index_t polygon = 0; polygon < nb_old; ++polygon) {
        const auto end = offsets_[polygon + 1];
        if (old2new[polygon] != NO_ID) {
            for (auto slot = begin; slot < end; ++slot) {
                auto adjacent = adjacent_polygons_[slot];
                auto adjacent_edge = adjacent_edges_[slot];
                // An adjacency to a deleted polygon becomes a border; e.g. with old2new {0, NO_ID,
                // 1}, polygon 2's slots move up behind polygon 0's and any slot facing polygon 1
                // gets NO_ID and NO_LID.
                if (adjacent != NO_ID) {
                    adjacent = old2new[adjacent];
                    if (adjacent == NO_ID) {
                        adjacent_edge = NO_LID;
                    }
                }
                vertices_[kept_slots] = vertices_[slot];
                adjacent_polygons_[kept_slots] = adjacent;
                adjacent_edges_[kept_slots] = adjacent_edge;
                ++kept_slots;
            }
            // offsets_[0] keeps its value; only the ends of kept polygons are rewritten.
            offsets_[++kept_polygons] = kept_slots;
        }
        begin = end;
    }
    offsets_.resize(kept_polygons + 1);
    vertices_.resize(kept_slots);
    adjacent_polygons_.resize(kept_slots);
    adjacent_edges_.resize(kept_slots);
    // New indices grow with old ones: the lists stay sorted.
    for (auto& incident : incident_polygons_) {
        index_t kept = 0;
        for (const auto polygon : incident) {
            if (old2new[polygon] != NO_ID) {
                incident[kept++] = old2new[polygon];
            }
        }
        incident.resize(kept);
    }
}

std::vector<index_t>
SurfacePolygons::permute_polygons(const std::vector<index_t>& old2new,
                                  bool slot_sources) {
    // old2new must map every polygon to a distinct new index: new2old is built as its inverse, and
    // each polygon is copied once into its new place.
    const auto nb = nb_polygons();
    // A permutation that sorts a soup reads and writes everything at
    // random: each pass asks ahead for what it will touch.
    constexpr auto AHEAD = PREFETCH_AHEAD;
    std::vector<index_t> new2old(nb);
    for (index_t polygon = 0; polygon < nb; ++polygon) {
        if (polygon + AHEAD < nb) {
            prefetch(&new2old[old2new[polygon + AHEAD]]);
        }
        new2old[old2new[polygon]] = polygon;
    }
    std::vector<index_t> offsets(nb + 1);
    offsets[0] = 0;
    for (index_t polygon = 0; polygon < nb; ++polygon) {
        if (polygon + AHEAD < nb) {
            prefetch(&offsets_[new2old[polygon + AHEAD]]);
        }
        offsets[polygon + 1] =
            offsets[polygon] + nb_polygon_vertices(new2old[polygon]);
    }
    // sources maps each new slot to its old slot, and is returned empty unless slot_sources is
    // set.
    std::vector<index_t> sources(slot_sources ? vertices_.size() : 0);
    std::vector<index_t> vertices(vertices_.size());
    std::vector<index_t> adjacent_polygons(vertices_.size());
    std::vector<local_index_t> adjacent_edges(vertices_.size());
    for (index_t polygon = 0; polygon < nb; ++polygon) {
        // Prefetches are staged: offsets fetched 2 * AHEAD ahead are in cache when their slot data
        // is fetched AHEAD ahead, and that slot data is in cache when the neighbours' new indices
        // are fetched AHEAD / 2 ahead.
        if (polygon + 2 * AHEAD < nb) {
            prefetch(&offsets_[new2old[polygon + 2 * AHEAD]]);
        }
        if (polygon + AHEAD < nb) {
            const auto ahead = offsets_[new2old[polygon + AHEAD]];
            prefetch(&vertices_[ahead]);
            prefetch(&adjacent_polygons_[ahead]);
            prefetch(&adjacent_edges_[ahead]);
        }
        if (polygon + AHEAD / 2 < nb) {
            const auto ahead = new2old[polygon + AHEAD / 2];
            for (auto slot = offsets_[ahead]; slot < offsets_[ahead + 1];
                 ++slot) {
                if (adjacent_polygons_[slot] != NO_ID) {
                    prefetch(&old2new[adjacent_polygons_[slot]]);
                }
            }
        }
        auto source = offsets_[new2old[polygon]];
        for (auto slot = offsets[polygon]; slot < offsets[polygon + 1];
             ++slot, ++source) {
            if (slot_sources) {
                sources[slot] = source;
            }
            vertices[slot] = vertices_[source];
            const auto adjacent = adjacent_polygons_[source];
            adjacent_polygons[slot] =
                adjacent == NO_ID ? NO_ID : old2new[adjacent];
            // Local edge numbers within a polygon do not change, so adjacent edges are copied as
            // they are; only polygon indices are mapped.
            adjacent_edges[slot] = adjacent_edges_[source];
        }
    }
    offsets_ = std::move(offsets);
    vertices_ = std::move(vertices);
    adjacent_polygons_ = std::move(adjacent_polygons);
    adjacent_edges_ = std::move(adjacent_edges);
    // Refilled in new polygon order, the lists come out sorted.
    for (auto& incident : incident_polygons_) {
        incident.clear();
    }
    for (index_t polygon = 0; polygon < nb; ++polygon) {
        for (const auto vertex : polygon_vertices(polygon)) {
            auto& incident = incident_polygons_[vertex];
            if (incident.empty() || incident.back() != polygon) {
                incident.push_back(polygon);
            }
        }
    }
    return sources;
}

// old2new holds one entry per vertex, NO_ID for deleted ones, and kept vertices must map below the
// kept count.
void SurfacePolygons::renumber_vertices(const std::vector<index_t>& old2new) {
    constexpr auto AHEAD = PREFETCH_AHEAD;
    const auto nb_slots = vertices_.size();
    for (std::size_t slot = 0; slot < nb_slots; ++slot) {
        if (slot + AHEAD < nb_slots) {
            prefetch(&old2new[vertices_[slot + AHEAD]]);
        }
        auto& vertex = vertices_[slot];
        const auto renumbered = old2new[vertex];
        if (renumbered == NO_ID) {
            // Slots before the failing one have already been renumbered when this throws.
            throw OpenQuarnMeshException(
                {}, ExceptionKind::BROKEN_EXPECTATION,
                concat("[SurfacePolygons::renumber_vertices] Vertex ", vertex,
                       " is deleted but still used by a polygon"));
        }
        vertex = renumbered;
    }
    index_t kept = 0;
    for (const auto new_index : old2new) {
        kept += new_index != NO_ID ? 1 : 0;
    }
    std::vector<IncidentPolygons> renumbered(kept);
    for (index_t old = 0; old < old2new.size(); ++old) {
        if (old + AHEAD < old2new.size() && old2new[old + AHEAD] != NO_ID) {
            prefetch_for_write(&renumbered[old2new[old + AHEAD]]);
        }
        if (old2new[old] != NO_ID) {
            // Each kept vertex's list moves to its new index with its polygon indices unchanged,
            // so it stays sorted; e.g. old2new {NO_ID, 0, 1} moves vertex 1's list to index 0.
            renumbered[old2new[old]] = std::move(incident_polygons_[old]);
        }
    }
    incident_polygons_ = std::move(renumbered);
}
} // namespace detail
} // namespace quarn
