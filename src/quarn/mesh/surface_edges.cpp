#include <quarn/mesh/surface_edges.h>

#include <absl/container/flat_hash_map.h>

#include <quarn/basic/concat.h>
#include <quarn/basic/openquarn_exception.h>
#include <quarn/mesh/attribute_manager.h>
#include <quarn/mesh/detail/surface_edge_groups.h>
#include <quarn/mesh/detail/surface_polygons.h>

namespace {
std::array<quarn::index_t, 2>
sorted(const std::array<quarn::index_t, 2>& vertices) {
    return vertices[0] < vertices[1]
               ? vertices
               : std::array<quarn::index_t, 2>{vertices[1], vertices[0]};
}

void check_edge(quarn::index_t edge, quarn::index_t nb_edges,
                const char* operation) {
    if (edge >= nb_edges) {
        throw quarn::OpenQuarnMeshException(
            {}, quarn::ExceptionKind::INVALID_INPUT,
            quarn::concat("[", operation, "] Edge ", edge,
                          " out of range, number of edges: ", nb_edges));
    }
}
} // namespace

namespace quarn {
// Each edge is either used (use count above zero, referenced by the slots
// of the polygon edges joining its vertices, found through the polygons
// around its vertices) or unused (count zero, referenced by no slot, found
// in `unused` by its sorted vertex pair). No two edges share a pair.
class SurfaceEdges::Impl {
public:
    explicit Impl(const detail::SurfacePolygons& polygons_in)
        : polygons(&polygons_in) {}

    void build();

    // Returns the edge of a polygon edge joining the two vertices that has
    // one; NO_ID when none.
    index_t find_used_edge(index_t v0, index_t v1) const;

    // Returns the edge joining `vertices`, turning an unused one back into
    // a used one or appending a new one.
    index_t take_edge(const std::array<index_t, 2>& vertices);

    void purge_unused_edges();

    const detail::SurfacePolygons* polygons;
    std::vector<std::array<index_t, 2>> edges;
    std::vector<index_t> use_counts;
    // The edge of every polygon edge, by slot.
    std::vector<index_t> slot_edges;
    absl::flat_hash_map<std::array<index_t, 2>, index_t> unused;
    mutable AttributeManager attributes;
};

void SurfaceEdges::Impl::build() {
    const auto nb_slots = polygons->nb_slots();
    slot_edges.assign(nb_slots, NO_ID);
    // First pass: every slot gets the first slot of its group, which is
    // where the edge first appears in the walk by polygon and local edge.
    detail::for_each_surface_edge_group(
        *polygons,
        [this](index_t /*vertex*/,
               absl::Span<const detail::SurfaceEdgeGroupEntry> group) {
            for (const auto& entry : group) {
                slot_edges[entry.slot] = group[0].slot;
            }
        });
    // Second pass, in walk order: a slot that is its own first slot opens
    // a new edge; any other slot points to an earlier slot, already
    // turned into its edge index.
    edges.clear();
    use_counts.clear();
    for (index_t polygon = 0; polygon < polygons->nb_polygons(); ++polygon) {
        const auto first = polygons->first_slot(polygon);
        const auto size = polygons->nb_polygon_vertices(polygon);
        for (index_t edge = 0; edge < size; ++edge) {
            const auto slot = first + edge;
            const auto leader = slot_edges[slot];
            if (leader == slot) {
                slot_edges[slot] = static_cast<index_t>(edges.size());
                edges.push_back(polygons->edge_vertices(
                    polygon, static_cast<local_index_t>(edge)));
                use_counts.push_back(1);
            } else {
                slot_edges[slot] = slot_edges[leader];
                ++use_counts[slot_edges[slot]];
            }
        }
    }
    attributes.resize(static_cast<index_t>(edges.size()));
}

index_t SurfaceEdges::Impl::find_used_edge(index_t v0, index_t v1) const {
    for (const auto polygon : polygons->incident_polygons(v0)) {
        const auto first = polygons->first_slot(polygon);
        const auto size = polygons->nb_polygon_vertices(polygon);
        for (index_t edge = 0; edge < size; ++edge) {
            // Slots being renumbered have no edge yet: skip them.
            if (slot_edges[first + edge] != NO_ID &&
                polygons->edge_joins(polygon, static_cast<local_index_t>(edge),
                                     v0, v1)) {
                return slot_edges[first + edge];
            }
        }
    }
    return NO_ID;
}

index_t SurfaceEdges::Impl::take_edge(const std::array<index_t, 2>& vertices) {
    const auto used = find_used_edge(vertices[0], vertices[1]);
    if (used != NO_ID) {
        return used;
    }
    const auto it = unused.find(sorted(vertices));
    if (it != unused.end()) {
        const auto edge = it->second;
        unused.erase(it);
        return edge;
    }
    const auto edge = static_cast<index_t>(edges.size());
    if (edge == NO_ID - 1) {
        throw OpenQuarnMeshException(
            {}, ExceptionKind::INVALID_INPUT,
            "[SurfaceEdges::take_edge] Too many edges");
    }
    edges.push_back(vertices);
    use_counts.push_back(0);
    attributes.resize(edge + 1);
    return edge;
}

void SurfaceEdges::Impl::purge_unused_edges() {
    std::vector<bool> to_delete(edges.size(), false);
    bool any = false;
    for (index_t edge = 0; edge < edges.size(); ++edge) {
        to_delete[edge] = use_counts[edge] == 0;
        any = any || to_delete[edge];
    }
    unused.clear();
    if (!any) {
        return;
    }
    const auto old2new = attributes.delete_elements(to_delete);
    for (index_t old = 0; old < old2new.size(); ++old) {
        if (old2new[old] != NO_ID) {
            edges[old2new[old]] = edges[old];
            use_counts[old2new[old]] = use_counts[old];
        }
    }
    edges.resize(attributes.nb_elements());
    use_counts.resize(attributes.nb_elements());
    for (auto& edge : slot_edges) {
        edge = old2new[edge];
    }
}

SurfaceEdges::SurfaceEdges(const detail::SurfacePolygons& polygons)
    : impl_(std::make_unique<Impl>(polygons)) {
    impl_->build();
}

SurfaceEdges::SurfaceEdges(const SurfaceEdges& other,
                           const detail::SurfacePolygons& polygons)
    : impl_(std::make_unique<Impl>(polygons)) {
    impl_->edges = other.impl_->edges;
    impl_->use_counts = other.impl_->use_counts;
    impl_->slot_edges = other.impl_->slot_edges;
    impl_->unused = other.impl_->unused;
    impl_->attributes.copy(other.impl_->attributes);
}

SurfaceEdges::~SurfaceEdges() = default;

index_t SurfaceEdges::nb_edges() const {
    return static_cast<index_t>(impl_->edges.size());
}

const std::array<index_t, 2>& SurfaceEdges::edge_vertices(index_t edge) const {
    check_edge(edge, nb_edges(), "SurfaceEdges::edge_vertices");
    return impl_->edges[edge];
}

std::optional<index_t>
SurfaceEdges::edge_from_vertices(const std::array<index_t, 2>& vertices) const {
    const auto nb_vertices = impl_->polygons->nb_vertices();
    for (const auto vertex : vertices) {
        if (vertex >= nb_vertices) {
            throw OpenQuarnMeshException(
                {}, ExceptionKind::INVALID_INPUT,
                concat("[SurfaceEdges::edge_from_vertices] Vertex ", vertex,
                       " out of range, number of vertices: ", nb_vertices));
        }
    }
    const auto used = impl_->find_used_edge(vertices[0], vertices[1]);
    if (used != NO_ID) {
        return used;
    }
    const auto it = impl_->unused.find(sorted(vertices));
    if (it != impl_->unused.end()) {
        return it->second;
    }
    return std::nullopt;
}

bool SurfaceEdges::is_edge_isolated(index_t edge) const {
    check_edge(edge, nb_edges(), "SurfaceEdges::is_edge_isolated");
    return impl_->use_counts[edge] == 0;
}

AttributeManager& SurfaceEdges::edge_attribute_manager() const {
    return impl_->attributes;
}

void SurfaceEdges::add_polygon(index_t polygon) {
    const auto& polygons = *impl_->polygons;
    impl_->slot_edges.resize(polygons.nb_slots(), NO_ID);
    const auto first = polygons.first_slot(polygon);
    const auto size = polygons.nb_polygon_vertices(polygon);
    for (index_t edge = 0; edge < size; ++edge) {
        attach_polygon_edge(
            first + edge,
            polygons.edge_vertices(polygon, static_cast<local_index_t>(edge)));
    }
}

void SurfaceEdges::detach_polygon_edge(index_t slot) {
    auto& impl = *impl_;
    const auto edge = impl.slot_edges[slot];
    impl.slot_edges[slot] = NO_ID;
    if (--impl.use_counts[edge] == 0) {
        impl.unused.emplace(sorted(impl.edges[edge]), edge);
    }
}

void SurfaceEdges::attach_polygon_edge(index_t slot,
                                       const std::array<index_t, 2>& vertices) {
    const auto edge = impl_->take_edge(vertices);
    impl_->slot_edges[slot] = edge;
    ++impl_->use_counts[edge];
}

void SurfaceEdges::delete_polygons(const std::vector<bool>& to_delete) {
    auto& impl = *impl_;
    const auto& polygons = *impl.polygons;
    index_t kept = 0;
    for (index_t polygon = 0; polygon < polygons.nb_polygons(); ++polygon) {
        const auto end = polygons.first_slot(polygon + 1);
        for (auto slot = polygons.first_slot(polygon); slot < end; ++slot) {
            if (to_delete[polygon]) {
                --impl.use_counts[impl.slot_edges[slot]];
            } else {
                impl.slot_edges[kept++] = impl.slot_edges[slot];
            }
        }
    }
    impl.slot_edges.resize(kept);
    impl.purge_unused_edges();
}

void SurfaceEdges::permute_slots(const std::vector<index_t>& slot_sources) {
    auto& slot_edges = impl_->slot_edges;
    std::vector<index_t> permuted(slot_edges.size());
    for (index_t slot = 0; slot < permuted.size(); ++slot) {
        permuted[slot] = slot_edges[slot_sources[slot]];
    }
    slot_edges = std::move(permuted);
}

void SurfaceEdges::renumber_vertices(const std::vector<index_t>& old2new) {
    // Unused edges may name the deleted vertices: they go first. The
    // others join vertices some polygon uses, which all stay.
    impl_->purge_unused_edges();
    for (auto& edge : impl_->edges) {
        edge = {old2new[edge[0]], old2new[edge[1]]};
    }
}
} // namespace quarn
