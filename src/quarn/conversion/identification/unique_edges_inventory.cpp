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
// vertex of every polygon slot, bucket the polygon edges by smaller unique
// vertex (counting sort), sort each small bucket, which groups the polygon
// edges of each unique edge in walk order; number the groups in the order
// first met, then count the distinct polygons of each by comparing the
// cycles of its few polygons.
class UniqueEdgesInventoryFiller {
    using Vertices = absl::InlinedVector<index_t, 8>;
    using Cycle = detail::VertexCycle<Vertices>;

public:
    template <typename Model>
    static UniqueEdgesInventory fill(const Model& model) {
        UniqueEdgesInventoryFiller filler;
        filler.gather_uniques(model);
        filler.group_polygon_edges();
        filler.number_edges();
        filler.count_polygons();
        return std::move(filler.inventory_);
    }

private:
    // Walk position w (every polygon slot of every surface, in walk order)
    // holds the unique vertex of its polygon vertex.
    template <typename Model>
    void gather_uniques(const Model& model) {
        auto& inventory = inventory_;
        std::size_t nb_polygons = 0;
        std::size_t nb_slots = 0;
        for (const auto& surface : model.surfaces()) {
            inventory.surfaces_.push_back(surface.id());
            inventory.polygon_bases_.push_back(
                static_cast<index_t>(nb_polygons));
            const auto tables = surface.mesh().polygon_tables();
            nb_polygons += tables.nb_polygons();
            nb_slots += tables.nb_slots();
        }
        inventory.polygon_bases_.push_back(static_cast<index_t>(nb_polygons));
        auto& offsets = inventory.offsets_;
        auto& uniques = inventory.uniques_;
        offsets.reserve(nb_polygons + 1);
        offsets.push_back(0);
        uniques.resize(nb_slots);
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
                uniques[walk++] = u;
                nb_unique_vertices_ = std::max(nb_unique_vertices_, u + 1);
            }
            for (index_t polygon = 1; polygon <= tables.nb_polygons();
                 ++polygon) {
                offsets.push_back(base + tables.offsets[polygon]);
            }
        }
    }

    // Calls f(polygon, low, high) for every polygon edge in walk order, with
    // its polygon numbered over all the surfaces and the unique vertices of
    // its ends, smaller first.
    template <typename F>
    void for_each_pair(const F& f) const {
        const auto& offsets = inventory_.offsets_;
        const auto& uniques = inventory_.uniques_;
        const auto nb_polygons = static_cast<index_t>(offsets.size() - 1);
        for (index_t polygon = 0; polygon < nb_polygons; ++polygon) {
            const auto first = offsets[polygon];
            const auto size = offsets[polygon + 1] - first;
            for (auto walk = first; walk < first + size; ++walk) {
                const auto [low, high] = std::minmax(
                    uniques[walk], uniques[SurfacePolygonTables::next_slot(
                                       walk, first, size)]);
                f(polygon, low, high);
            }
        }
    }

    // Buckets the polygon edges of distinct ends by smaller vertex and
    // sorts each bucket: the polygon edges of one unique edge become one
    // group, in walk order (polygons increase with it, and the edges of one
    // polygon on one unique edge are alike and keep their order).
    void group_polygon_edges() {
        auto& inventory = inventory_;
        // Counts, then where each bucket starts, then where it ends.
        std::vector<index_t> cursor(nb_unique_vertices_ + 1, 0);
        for_each_pair([&cursor](index_t, index_t low, index_t high) {
            if (low != high) {
                ++cursor[low + 1];
            }
        });
        for (index_t v = 0; v < nb_unique_vertices_; ++v) {
            cursor[v + 1] += cursor[v];
        }
        auto& polygons = inventory.polygons_;
        polygons.resize(cursor.back());
        // The larger vertex of each entry; then, in place, of each group.
        std::vector<index_t> highs(cursor.back());
        for_each_pair([&](index_t polygon, index_t low, index_t high) {
            if (low != high) {
                const auto at = cursor[low]++;
                highs[at] = high;
                polygons[at] = polygon;
            }
        });
        auto& begins = inventory.group_begin_;
        begins.reserve(inventory.uniques_.size() / 2 + 16);
        std::vector<std::uint64_t> bucket;
        index_t begin = 0;
        for (index_t v = 0; v < nb_unique_vertices_; ++v) {
            const auto end = cursor[v];
            bucket.clear();
            for (auto i = begin; i < end; ++i) {
                bucket.push_back(std::uint64_t{highs[i]} << 32 | polygons[i]);
            }
            std::sort(bucket.begin(), bucket.end());
            // The bucket end becomes the first group of v. Groups are
            // never more than entries: highs is written behind its reads.
            cursor[v] = static_cast<index_t>(begins.size());
            for (index_t k = 0; k < bucket.size(); ++k) {
                const auto high = static_cast<index_t>(bucket[k] >> 32);
                polygons[begin + k] = static_cast<index_t>(bucket[k]);
                if (k == 0 ||
                    high != static_cast<index_t>(bucket[k - 1] >> 32)) {
                    highs[begins.size()] = high;
                    begins.push_back(begin + k);
                }
            }
            begin = end;
        }
        cursor[nb_unique_vertices_] = static_cast<index_t>(begins.size());
        highs.resize(begins.size());
        begins.push_back(static_cast<index_t>(polygons.size()));
        inventory.group_high_ = std::move(highs);
        inventory.low_groups_ = std::move(cursor);
    }

    // Numbers the groups in the order their unique edges are first met.
    void number_edges() {
        auto& inventory = inventory_;
        const auto nb_groups =
            static_cast<index_t>(inventory.group_begin_.size() - 1);
        inventory.edge_of_group_.assign(nb_groups, NO_ID);
        inventory.group_of_edge_.reserve(nb_groups);
        for_each_pair([&inventory](index_t, index_t low, index_t high) {
            if (low == high) {
                return;
            }
            const auto group = *inventory.find_group({low, high});
            auto& edge = inventory.edge_of_group_[group];
            if (edge == NO_ID) {
                edge = static_cast<index_t>(inventory.group_of_edge_.size());
                inventory.group_of_edge_.push_back(group);
            }
        });
    }

    // The unique vertices of a polygon, numbered over every surface.
    absl::Span<const index_t> polygon_uniques(index_t polygon) const {
        const auto& offsets = inventory_.offsets_;
        return absl::MakeConstSpan(inventory_.uniques_)
            .subspan(offsets[polygon], offsets[polygon + 1] - offsets[polygon]);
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
        const auto& begins = inventory.group_begin_;
        const auto nb_groups = static_cast<index_t>(begins.size() - 1);
        inventory.nb_polygons_.resize(nb_groups);
        absl::InlinedVector<index_t, 4> distinct;
        for (index_t group = 0; group < nb_groups; ++group) {
            distinct.clear();
            for (auto i = begins[group]; i < begins[group + 1]; ++i) {
                const auto polygon = inventory.polygons_[i];
                const auto known = std::any_of(
                    distinct.begin(), distinct.end(),
                    [this, polygon](index_t other) {
                        return other == polygon || same_cycle(other, polygon);
                    });
                if (!known) {
                    distinct.push_back(polygon);
                }
            }
            inventory.nb_polygons_[group] =
                static_cast<index_t>(distinct.size());
        }
    }

    UniqueEdgesInventory inventory_;
    index_t nb_unique_vertices_{0};
};

UniqueEdgesInventory::UniqueEdgesInventory() = default;

void UniqueEdgesInventory::check(index_t edge) const {
    if (edge >= nb_edges()) {
        throw std::out_of_range("absl::linked_hash_map::at");
    }
}

UniqueEdgesInventory::Group UniqueEdgesInventory::group_of(index_t edge) const {
    check(edge);
    const auto group = group_of_edge_[edge];
    // The last vertex whose groups start at or before `group`.
    const auto low =
        std::upper_bound(low_groups_.begin(), low_groups_.end(), group) -
        low_groups_.begin() - 1;
    return {group, static_cast<index_t>(low)};
}

std::optional<index_t> UniqueEdgesInventory::find_group(
    const std::array<index_t, 2>& unique_vertices) const {
    // A pair on one vertex finds nothing: a group's high exceeds its low.
    const auto [low, high] =
        std::minmax(unique_vertices[0], unique_vertices[1]);
    if (low + 1 >= low_groups_.size()) {
        return std::nullopt;
    }
    const auto end = group_high_.begin() + low_groups_[low + 1];
    const auto it =
        std::lower_bound(group_high_.begin() + low_groups_[low], end, high);
    if (it == end || *it != high) {
        return std::nullopt;
    }
    return static_cast<index_t>(it - group_high_.begin());
}

index_t UniqueEdgesInventory::surface_of(index_t polygon) const {
    if (polygon_bases_.size() <= 2) {
        return 0;
    }
    return static_cast<index_t>(std::upper_bound(polygon_bases_.begin(),
                                                 polygon_bases_.end(),
                                                 polygon) -
                                polygon_bases_.begin() - 1);
}

std::optional<index_t> UniqueEdgesInventory::edge_index(
    const std::array<index_t, 2>& unique_vertices) const {
    const auto group = find_group(unique_vertices);
    if (!group) {
        return std::nullopt;
    }
    return edge_of_group_[*group];
}

std::array<index_t, 2> UniqueEdgesInventory::edge_vertices(index_t edge) const {
    const auto group = group_of(edge);
    return {group.low, group_high_[group.index]};
}

InventoryPolygonEdges UniqueEdgesInventory::polygon_edges(index_t edge) const {
    const auto group = group_of(edge);
    const auto high = group_high_[group.index];
    InventoryPolygonEdges result;
    const auto begin = group_begin_[group.index];
    const auto end = group_begin_[group.index + 1];
    for (auto i = begin; i < end;) {
        // The entries of one polygon are alike: they stand for its edges
        // on (low, high) in local order.
        const auto polygon = polygons_[i];
        auto next = i + 1;
        while (next < end && polygons_[next] == polygon) {
            ++next;
        }
        const auto surface = surface_of(polygon);
        const auto first = offsets_[polygon];
        const auto size = offsets_[polygon + 1] - first;
        for (index_t e = 0; e < size && i < next; ++e) {
            const auto [a, b] = std::minmax(
                uniques_[first + e], uniques_[SurfacePolygonTables::next_slot(
                                         first + e, first, size)]);
            if (a == group.low && b == high) {
                result.push_back({surface,
                                  {polygon - polygon_bases_[surface],
                                   static_cast<local_index_t>(e)}});
                ++i;
            }
        }
        i = next;
    }
    return result;
}

index_t UniqueEdgesInventory::nb_polygons(index_t edge) const {
    check(edge);
    return nb_polygons_[group_of_edge_[edge]];
}

bool UniqueEdgesInventory::is_boundary_edge(
    index_t edge, const Relationships& relationships) const {
    if (nb_polygons(edge) != 2) {
        return true;
    }
    const auto group = group_of_edge_[edge];
    const auto begin = group_begin_[group];
    const auto end = group_begin_[group + 1];
    const auto first = surface_of(polygons_[begin]);
    const auto& reference = surfaces_[first];
    const auto nb_collections = relationships.nb_collections(reference);
    for (auto i = begin + 1; i < end; ++i) {
        const auto surface = surface_of(polygons_[i]);
        if (surface == first) {
            continue;
        }
        const auto& other = surfaces_[surface];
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
    const auto group = find_group(unique_vertices);
    if (!group) {
        return result;
    }
    for (auto i = group_begin_[*group]; i < group_begin_[*group + 1]; ++i) {
        add_polygon_edges(result, surfaces_[surface_of(polygons_[i])], 1);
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
