#include <quarn/conversion/identification/unique_edges_inventory.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>

#include <absl/types/span.h>

#include <quarn/basic/concat.h>
#include <quarn/basic/detail/vertex_cycle.h>
#include <quarn/conversion/common/quarn_conversion_exception.h>
#include <quarn/mesh/surface_polygon_tables.h>
#include <quarn/model/brep.h>
#include <quarn/model/section.h>

namespace quarn {
namespace internal {
namespace {
// Counts `count` more polygon edges of `surface` around an edge, the
// surface joining the list when first met.
void add_polygon_edges(SurfacesAroundEdge& around, const uuid& surface,
                       index_t count) {
    const auto it = std::find_if(
        around.begin(), around.end(),
        [&surface](const auto& known) { return known.first == surface; });
    if (it == around.end()) {
        around.emplace_back(surface, count);
    } else {
        it->second += count;
    }
}
} // namespace

// Fills an inventory in linear passes without hashing: gather the unique
// vertex of every polygon slot, bucket the unique vertex pairs of the
// polygon edges by smaller vertex (counting sort), number the distinct
// pairs of each small bucket, renumber them in the order first met; then
// place the polygon edges by counting sort and count the distinct polygons
// of each edge by comparing the cycles of its few polygons.
class UniqueEdgesInventoryFiller {
    using Vertices = absl::InlinedVector<index_t, 8>;
    using Cycle = detail::VertexCycle<Vertices>;

public:
    template <typename Model>
    static UniqueEdgesInventory fill(const Model& model) {
        UniqueEdgesInventoryFiller filler;
        filler.gather_uniques(model);
        filler.number_edges();
        filler.place_polygon_edges(model);
        filler.count_polygons();
        return std::move(filler.inventory_);
    }

private:
    // Walk position w (every polygon slot of every surface, in walk order)
    // holds the unique vertex of its polygon vertex.
    template <typename Model>
    void gather_uniques(const Model& model) {
        std::size_t nb_polygons = 0;
        std::size_t nb_slots = 0;
        for (const auto& surface : model.surfaces()) {
            inventory_.surfaces_.push_back(surface.id());
            polygon_bases_.push_back(static_cast<index_t>(nb_polygons));
            const auto tables = surface.mesh().polygon_tables();
            nb_polygons += tables.nb_polygons();
            nb_slots += tables.nb_slots();
        }
        offsets_.reserve(nb_polygons + 1);
        offsets_.push_back(0);
        uniques_.resize(nb_slots);
        index_t walk = 0;
        for (const auto& surface : model.surfaces()) {
            const auto& mesh = surface.mesh();
            const auto tables = mesh.polygon_tables();
            const auto unique_of = model.unique_vertices(surface.id());
            const auto base = walk;
            for (index_t slot = 0; slot < tables.nb_slots(); ++slot) {
                const auto vertex = tables.vertices[slot];
                const auto u =
                    vertex < unique_of.size() ? unique_of[vertex] : NO_ID;
                if (u == NO_ID) {
                    throw QuarnConversionModelException(
                        mesh.point(vertex), ExceptionKind::INVALID_INPUT,
                        concat("[CornersLinesIdentifier::unique_edges_"
                               "inventory] Missing unique vertex for "
                               "surface ",
                               surface.id(), " vertex ", vertex));
                }
                uniques_[walk++] = u;
                nb_unique_vertices_ = std::max(nb_unique_vertices_, u + 1);
            }
            for (index_t polygon = 1; polygon <= tables.nb_polygons();
                 ++polygon) {
                offsets_.push_back(base + tables.offsets[polygon]);
            }
        }
    }

    // Calls f(walk, low, high) for every polygon edge in walk order, with
    // the unique vertices of its ends, smaller first.
    template <typename F>
    void for_each_pair(const F& f) const {
        const auto nb_polygons = static_cast<index_t>(offsets_.size() - 1);
        for (index_t polygon = 0; polygon < nb_polygons; ++polygon) {
            const auto first = offsets_[polygon];
            const auto size = offsets_[polygon + 1] - first;
            for (auto walk = first; walk < first + size; ++walk) {
                const auto [low, high] = std::minmax(
                    uniques_[walk],
                    uniques_[SurfacePolygonTables::next_slot(walk, first,
                                                             size)]);
                f(walk, low, high);
            }
        }
    }

    // Numbers the distinct pairs (a pair on one vertex gets NO_ID) and
    // builds the lookup by smaller vertex.
    void number_edges() {
        auto& offsets = inventory_.low_offsets_;
        offsets.assign(nb_unique_vertices_ + 1, 0);
        for_each_pair([&offsets](index_t, index_t low, index_t high) {
            if (low != high) {
                ++offsets[low + 1];
            }
        });
        for (index_t v = 0; v < nb_unique_vertices_; ++v) {
            offsets[v + 1] += offsets[v];
        }
        // (Larger vertex, walk position) bucketed by smaller vertex, in walk
        // order: each bucket is then read in place.
        std::vector<std::pair<index_t, index_t>> bucketed(offsets.back());
        {
            auto cursor = offsets;
            for_each_pair([&](index_t walk, index_t low, index_t high) {
                if (low != high) {
                    bucketed[cursor[low]++] = {high, walk};
                }
            });
        }
        // Within each bucket: one entry per distinct larger vertex, in
        // order; each polygon edge takes the position of its entry in the
        // lookup as provisional number.
        edge_of_.assign(uniques_.size(), NO_ID);
        auto& highs = inventory_.low_highs_;
        highs.reserve(uniques_.size() / 2 + 16);
        index_t kept_begin = 0;
        for (index_t v = 0; v < nb_unique_vertices_; ++v) {
            const absl::Span<std::pair<index_t, index_t>> bucket{
                bucketed.data() + offsets[v], offsets[v + 1] - offsets[v]};
            // Stable on walk order: walk positions increase in the bucket.
            std::sort(bucket.begin(), bucket.end());
            offsets[v] = kept_begin;
            for (std::size_t i = 0; i < bucket.size(); ++i) {
                if (i == 0 || bucket[i].first != bucket[i - 1].first) {
                    highs.push_back({bucket[i].first, NO_ID});
                }
                edge_of_[bucket[i].second] =
                    static_cast<index_t>(highs.size() - 1);
            }
            kept_begin = static_cast<index_t>(highs.size());
        }
        offsets[nb_unique_vertices_] = kept_begin;
        std::vector<std::pair<index_t, index_t>>().swap(bucketed);
        // Final numbers in the order met, replacing the provisional ones
        // in the lookup too.
        auto& edges = inventory_.edges_;
        edges.reserve(highs.size());
        counts_.reserve(highs.size());
        for_each_pair([&](index_t walk, index_t low, index_t high) {
            auto& edge = edge_of_[walk];
            if (edge == NO_ID) {
                return;
            }
            auto& number = highs[edge][1];
            if (number == NO_ID) {
                number = static_cast<index_t>(edges.size());
                edges.push_back({low, high});
                counts_.push_back(0);
            }
            edge = number;
            ++counts_[number];
        });
    }

    template <typename Model>
    void place_polygon_edges(const Model& model) {
        auto& offsets = inventory_.polygon_edge_offsets_;
        offsets.resize(counts_.size() + 1);
        offsets[0] = 0;
        for (index_t e = 0; e < counts_.size(); ++e) {
            offsets[e + 1] = offsets[e] + counts_[e];
        }
        std::vector<index_t>().swap(counts_);
        inventory_.polygon_edges_.resize(offsets.back());
        auto cursor = offsets;
        std::size_t next = 0;
        index_t surface_index = 0;
        for (const auto& surface : model.surfaces()) {
            const auto tables = surface.mesh().polygon_tables();
            for (index_t polygon = 0; polygon < tables.nb_polygons();
                 ++polygon) {
                const auto size = tables.nb_polygon_vertices(polygon);
                for (index_t e = 0; e < size; ++e) {
                    const auto edge = edge_of_[next++];
                    if (edge != NO_ID) {
                        inventory_.polygon_edges_[cursor[edge]++] = {
                            surface_index,
                            {polygon, static_cast<local_index_t>(e)}};
                    }
                }
            }
            ++surface_index;
        }
        std::vector<index_t>().swap(edge_of_);
    }

    // The unique vertices of a polygon, numbered over every surface.
    absl::Span<const index_t> polygon_uniques(index_t polygon) const {
        return absl::MakeConstSpan(uniques_).subspan(
            offsets_[polygon], offsets_[polygon + 1] - offsets_[polygon]);
    }

    // Tells whether two polygons hold the same cycle of unique vertices,
    // in either direction. Polygons around one edge nearly always differ
    // in size or in the sum of their vertices: only polygons alike in both
    // have their cycles normalised.
    bool same_cycle(index_t a, index_t b) const {
        const auto a_uniques = polygon_uniques(a);
        const auto b_uniques = polygon_uniques(b);
        if (a_uniques.size() != b_uniques.size()) {
            return false;
        }
        std::uint64_t a_sum = 0;
        std::uint64_t b_sum = 0;
        for (std::size_t i = 0; i < a_uniques.size(); ++i) {
            a_sum += a_uniques[i];
            b_sum += b_uniques[i];
        }
        return a_sum == b_sum &&
               Cycle{Vertices(a_uniques.begin(), a_uniques.end())} ==
                   Cycle{Vertices(b_uniques.begin(), b_uniques.end())};
    }

    void count_polygons() {
        auto& inventory = inventory_;
        inventory.nb_polygons_.resize(inventory.edges_.size());
        absl::InlinedVector<index_t, 4> distinct;
        for (index_t edge = 0; edge < inventory.edges_.size(); ++edge) {
            distinct.clear();
            for (const auto& entry : inventory.polygon_edges(edge)) {
                const auto polygon = polygon_bases_[entry.surface] +
                                     entry.polygon_edge.polygon_id;
                const auto known = std::any_of(
                    distinct.begin(), distinct.end(),
                    [this, polygon](index_t other) {
                        return other == polygon || same_cycle(other, polygon);
                    });
                if (!known) {
                    distinct.push_back(polygon);
                }
            }
            inventory.nb_polygons_[edge] =
                static_cast<index_t>(distinct.size());
        }
    }

    UniqueEdgesInventory inventory_;
    // First global polygon index of each surface.
    std::vector<index_t> polygon_bases_;
    // Global polygon p owns walk positions [offsets_[p], offsets_[p + 1]).
    std::vector<index_t> offsets_;
    // Unique vertex of each polygon slot in walk order.
    std::vector<index_t> uniques_;
    index_t nb_unique_vertices_{0};
    // Unique edge of each polygon edge in walk order (NO_ID: zero length).
    std::vector<index_t> edge_of_;
    std::vector<index_t> counts_;
};

UniqueEdgesInventory::UniqueEdgesInventory() = default;

void UniqueEdgesInventory::check(index_t edge) const {
    if (edge >= edges_.size()) {
        throw std::out_of_range("absl::linked_hash_map::at");
    }
}

std::optional<index_t> UniqueEdgesInventory::edge_index(
    const std::array<index_t, 2>& unique_vertices) const {
    const auto [low, high] =
        std::minmax(unique_vertices[0], unique_vertices[1]);
    if (low == high || low + 1 >= low_offsets_.size()) {
        return std::nullopt;
    }
    const auto begin = low_highs_.begin() + low_offsets_[low];
    const auto end = low_highs_.begin() + low_offsets_[low + 1];
    const auto it =
        std::lower_bound(begin, end, high,
                         [](const std::array<index_t, 2>& entry,
                            index_t value) { return entry[0] < value; });
    if (it == end || (*it)[0] != high) {
        return std::nullopt;
    }
    return (*it)[1];
}

const std::array<index_t, 2>&
UniqueEdgesInventory::edge_vertices(index_t edge) const {
    check(edge);
    return edges_[edge];
}

absl::Span<const InventoryPolygonEdge>
UniqueEdgesInventory::polygon_edges(index_t edge) const {
    check(edge);
    return absl::MakeConstSpan(polygon_edges_)
        .subspan(polygon_edge_offsets_[edge],
                 polygon_edge_offsets_[edge + 1] - polygon_edge_offsets_[edge]);
}

index_t UniqueEdgesInventory::nb_polygons(index_t edge) const {
    check(edge);
    return nb_polygons_[edge];
}

bool UniqueEdgesInventory::is_boundary_edge(
    index_t edge, const Relationships& relationships) const {
    if (nb_polygons(edge) != 2) {
        return true;
    }
    const auto entries = polygon_edges(edge);
    const auto first = entries.front().surface;
    const auto& reference = surfaces_[first];
    const auto nb_collections = relationships.nb_collections(reference);
    for (const auto& entry : entries.subspan(1)) {
        if (entry.surface == first) {
            continue;
        }
        const auto& other = surfaces_[entry.surface];
        if (relationships.nb_collections(other) != nb_collections) {
            return true;
        }
        for (const auto& collection : relationships.collections(reference)) {
            if (!relationships.is_item(other, collection.id())) {
                return true;
            }
        }
    }
    return false;
}

SurfacesAroundEdge UniqueEdgesInventory::surfaces_around(
    const std::array<index_t, 2>& unique_vertices) const {
    SurfacesAroundEdge result;
    const auto edge = edge_index(unique_vertices);
    if (!edge) {
        return result;
    }
    for (const auto& entry : polygon_edges(*edge)) {
        add_polygon_edges(result, surfaces_[entry.surface], 1);
    }
    return result;
}

template <typename Model>
UniqueEdgesInventory compute_unique_edges_inventory(const Model& model) {
    return UniqueEdgesInventoryFiller::fill(model);
}

template <typename Model>
SurfacesAroundEdge
surfaces_around_unique_edge(const Model& model,
                            const std::array<index_t, 2>& unique_vertices) {
    SurfacesAroundEdge result;
    const auto [from, to] = unique_vertices;
    if (from == to || from >= model.nb_unique_vertices() ||
        to >= model.nb_unique_vertices()) {
        return result;
    }
    // Each polygon edge on the unique edge has exactly one end on `from`:
    // counting the edges at that end counts each once.
    for (const auto& cmv : model.component_mesh_vertices(from)) {
        if (cmv.component_id.type() !=
            Surface<Model::dim>::component_type_static()) {
            continue;
        }
        const auto& id = cmv.component_id.id();
        const auto& mesh = model.surface(id).mesh();
        index_t count = 0;
        for (const auto& around : mesh.polygons_around_vertex(cmv.vertex)) {
            const auto vertices = mesh.polygon_vertices(around.polygon_id);
            const auto size = vertices.size();
            for (std::size_t e = 0; e < size; ++e) {
                const auto a = vertices[e];
                const auto b = vertices[e + 1 == size ? 0 : e + 1];
                const auto other = a == cmv.vertex   ? b
                                   : b == cmv.vertex ? a
                                                     : NO_ID;
                if (other != NO_ID && other != cmv.vertex &&
                    model.unique_vertex({cmv.component_id, other}) == to) {
                    ++count;
                }
            }
        }
        if (count != 0) {
            add_polygon_edges(result, id, count);
        }
    }
    return result;
}

template QUARN_CONVERSION_API SurfacesAroundEdge
surfaces_around_unique_edge(const Section&, const std::array<index_t, 2>&);
template QUARN_CONVERSION_API SurfacesAroundEdge
surfaces_around_unique_edge(const BRep&, const std::array<index_t, 2>&);
template QUARN_CONVERSION_API UniqueEdgesInventory
compute_unique_edges_inventory(const Section&);
template QUARN_CONVERSION_API UniqueEdgesInventory
compute_unique_edges_inventory(const BRep&);
} // namespace internal
} // namespace quarn
