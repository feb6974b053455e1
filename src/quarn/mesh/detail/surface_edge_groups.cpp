#include <quarn/mesh/detail/surface_edge_groups.h>

#include <algorithm>
#include <vector>

#include <quarn/mesh/detail/surface_polygons.h>

namespace quarn {
namespace detail {
void for_each_surface_edge_group(
    const SurfacePolygons& polygons,
    absl::FunctionRef<void(index_t, absl::Span<const SurfaceEdgeGroupEntry>)>
        visit) {
    std::vector<SurfaceEdgeGroupEntry> entries;
    for (index_t vertex = 0; vertex < polygons.nb_vertices(); ++vertex) {
        entries.clear();
        // Every polygon edge is collected exactly once: at its smaller
        // vertex, through the one incidence entry of its polygon there.
        for (const auto polygon : polygons.incident_polygons(vertex)) {
            const auto first = polygons.first_slot(polygon);
            const auto size = polygons.nb_polygon_vertices(polygon);
            for (index_t edge = 0; edge < size; ++edge) {
                const auto from = polygons.slot_vertex(first + edge);
                const auto to = polygons.slot_vertex(
                    first + (edge + 1 == size ? 0 : edge + 1));
                if (std::min(from, to) == vertex) {
                    entries.push_back({std::max(from, to), polygon,
                                       first + edge,
                                       static_cast<local_index_t>(edge)});
                }
            }
        }
        // Slots grow with (polygon, local edge): sorting on them after the
        // other vertex gives the documented order within each group.
        std::sort(
            entries.begin(), entries.end(),
            [](const SurfaceEdgeGroupEntry& a, const SurfaceEdgeGroupEntry& b) {
                return a.other_vertex != b.other_vertex
                           ? a.other_vertex < b.other_vertex
                           : a.slot < b.slot;
            });
        for (std::size_t begin = 0; begin < entries.size();) {
            auto end = begin + 1;
            while (end < entries.size() &&
                   entries[end].other_vertex == entries[begin].other_vertex) {
                ++end;
            }
            visit(vertex,
                  absl::MakeConstSpan(entries.data() + begin, end - begin));
            begin = end;
        }
    }
}
} // namespace detail
} // namespace quarn
