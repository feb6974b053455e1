#include <quarn/conversion/identification/unique_edges_inventory.h>

#include <algorithm>
#include <stdexcept>

#include <quarn/basic/concat.h>
#include <quarn/basic/detail/vertex_cycle.h>
#include <quarn/conversion/common/quarn_conversion_exception.h>
#include <quarn/model/brep.h>
#include <quarn/model/section.h>

namespace quarn {
namespace internal {
// Fills an inventory in three linear passes: number the unique edges and
// count their polygon edges, place the polygon edges (in the order met)
// by counting sort, then count the distinct polygons of each edge by
// comparing the normalised cycles of its few polygons.
class UniqueEdgesInventoryFiller {
    using Cycle = detail::VertexCycle<absl::InlinedVector<index_t, 8>>;

public:
    template <typename Model>
    static UniqueEdgesInventory fill(const Model& model) {
        UniqueEdgesInventoryFiller filler;
        filler.number_edges(model);
        filler.place_polygon_edges(model);
        filler.count_polygons();
        return std::move(filler.inventory_);
    }

private:
    template <typename Model>
    void number_edges(const Model& model) {
        std::size_t nb_polygons = 0;
        for (const auto& surface : model.surfaces()) {
            inventory_.surfaces_.push_back(surface.id());
            polygon_bases_.push_back(static_cast<index_t>(nb_polygons));
            nb_polygons += surface.mesh().nb_polygons();
        }
        // Triangles of closed or nearly closed surfaces share each edge with
        // one neighbour: 3 / 2 edges per polygon.
        inventory_.edge_indices_.reserve(nb_polygons * 3 / 2 + 16);
        inventory_.edges_.reserve(nb_polygons * 3 / 2 + 16);
        cycle_offsets_.reserve(nb_polygons + 1);
        cycle_vertices_.reserve(nb_polygons * 3);
        edge_of_.reserve(nb_polygons * 3);
        cycle_offsets_.push_back(0);
        for (const auto& surface : model.surfaces()) {
            const auto& mesh = surface.mesh();
            const auto unique_of = model.unique_vertices(surface.id());
            absl::InlinedVector<index_t, 8> uniques;
            for (index_t polygon = 0; polygon < mesh.nb_polygons(); ++polygon) {
                uniques.clear();
                for (const auto vertex : mesh.polygon_vertices(polygon)) {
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
                    uniques.push_back(u);
                }
                add_polygon(uniques);
            }
        }
    }

    void add_polygon(const absl::InlinedVector<index_t, 8>& uniques) {
        const Cycle cycle{uniques};
        cycle_vertices_.insert(cycle_vertices_.end(), cycle.vertices().begin(),
                               cycle.vertices().end());
        cycle_offsets_.push_back(static_cast<index_t>(cycle_vertices_.size()));
        auto& edges = inventory_.edges_;
        const auto size = static_cast<index_t>(uniques.size());
        for (index_t e = 0; e < size; ++e) {
            const auto first = uniques[e];
            const auto second = uniques[(e + 1) % size];
            if (first == second) {
                edge_of_.push_back(NO_ID);
                continue;
            }
            const auto [it, inserted] = inventory_.edge_indices_.try_emplace(
                UniqueEdgesInventory::key(first, second),
                static_cast<index_t>(edges.size()));
            if (inserted) {
                edges.push_back(
                    {std::min(first, second), std::max(first, second)});
                counts_.push_back(0);
            }
            ++counts_[it->second];
            edge_of_.push_back(it->second);
        }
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
            const auto& mesh = surface.mesh();
            for (index_t polygon = 0; polygon < mesh.nb_polygons(); ++polygon) {
                const auto size = mesh.nb_polygon_edges(polygon);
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

    absl::Span<const index_t> cycle(index_t polygon) const {
        return absl::MakeConstSpan(cycle_vertices_)
            .subspan(cycle_offsets_[polygon],
                     cycle_offsets_[polygon + 1] - cycle_offsets_[polygon]);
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
                const auto known =
                    std::any_of(distinct.begin(), distinct.end(),
                                [this, polygon](index_t other) {
                                    return other == polygon ||
                                           cycle(other) == cycle(polygon);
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
    // Normalised cycle of each polygon, stored once.
    std::vector<index_t> cycle_offsets_;
    std::vector<index_t> cycle_vertices_;
    // Unique edge of each polygon edge in walk order (NO_ID: zero length).
    std::vector<index_t> edge_of_;
    std::vector<index_t> counts_;
};

UniqueEdgesInventory::UniqueEdgesInventory() = default;

std::uint64_t UniqueEdgesInventory::key(index_t first, index_t second) {
    const auto [low, high] = std::minmax(first, second);
    return (std::uint64_t{low} << 32) | high;
}

void UniqueEdgesInventory::check(index_t edge) const {
    if (edge >= edges_.size()) {
        throw std::out_of_range("absl::linked_hash_map::at");
    }
}

std::optional<index_t> UniqueEdgesInventory::edge_index(
    const std::array<index_t, 2>& unique_vertices) const {
    const auto it =
        edge_indices_.find(key(unique_vertices[0], unique_vertices[1]));
    if (it == edge_indices_.end()) {
        return std::nullopt;
    }
    return it->second;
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
        const auto& surface = surfaces_[entry.surface];
        const auto it = std::find_if(
            result.begin(), result.end(),
            [&surface](const auto& known) { return known.first == surface; });
        if (it == result.end()) {
            result.emplace_back(surface, 1);
        } else {
            ++it->second;
        }
    }
    return result;
}

template <typename Model>
UniqueEdgesInventory compute_unique_edges_inventory(const Model& model) {
    return UniqueEdgesInventoryFiller::fill(model);
}

template QUARN_CONVERSION_API UniqueEdgesInventory
compute_unique_edges_inventory(const Section&);
template QUARN_CONVERSION_API UniqueEdgesInventory
compute_unique_edges_inventory(const BRep&);
} // namespace internal
} // namespace quarn
