/*
 * Computes vertex renumberings for a surface mesh, and a quick test of whether the current
 * numbering keeps each polygon's vertices close. Both first-use overloads feed first_use_order,
 * which walks the polygons in a given order straight from the raw polygon tables and hands out new
 * numbers as vertices are met. The second overload differs only in walking the polygons in the
 * order a polygon permutation would give. Rank ordering passes the table to check_ranks and then
 * order_by_rank, and the coherence test samples polygons and measures the spread of their vertex
 * indices.
 */
#include <quarn/mesh/surface_vertex_order.h>

#include <algorithm>
#include <cstdint>

#include <quarn/basic/detail/prefetch.h>
#include <quarn/mesh/detail/rank_order.h>
#include <quarn/mesh/surface_mesh.h>

namespace quarn {
namespace {
// Numbers the vertices in the order the polygons of `order` (a list of all
// polygons) first use them, unused vertices last.
template <index_t dimension, typename PolygonOrder>
std::vector<index_t> first_use_order(const SurfaceMesh<dimension>& mesh,
                                     const PolygonOrder& order) {
    // The mesh is const here, so the spans stay valid for the whole pass.
    const auto tables = mesh.polygon_tables();
    const auto nb = tables.nb_polygons();
    // NO_ID marks a vertex not yet numbered; a vertex used by several polygons keeps the number of
    // its first meeting.
    std::vector<index_t> old2new(mesh.nb_vertices(), NO_ID);
    // Polygons met in a new order are read at random, and their vertices
    // too: a polygon's place in the tables, then its vertices, then their
    // new numbers are asked for ahead, in that order.
    constexpr auto AHEAD = detail::PREFETCH_AHEAD;
    // next ends at nb_vertices once unused vertices are added, so every vertex gets a distinct
    // number.
    index_t next = 0;
    for (index_t rank = 0; rank < nb; ++rank) {
        // Each stage is guarded so that order is only asked for ranks below nb; the stage at AHEAD
        // / 2 reads offsets and vertex entries that the two earlier stages already asked for.
        if (rank + 2 * AHEAD < nb) {
            detail::prefetch(&tables.offsets[order(rank + 2 * AHEAD)]);
        }
        if (rank + AHEAD < nb) {
            detail::prefetch(
                &tables.vertices[tables.offsets[order(rank + AHEAD)]]);
        }
        if (rank + AHEAD / 2 < nb) {
            for (const auto vertex :
                 tables.polygon_vertices(order(rank + AHEAD / 2))) {
                detail::prefetch(&old2new[vertex]);
            }
        }
        for (const auto vertex : tables.polygon_vertices(order(rank))) {
            auto& renumbered = old2new[vertex];
            if (renumbered == NO_ID) {
                renumbered = next++;
            }
        }
    }
    // Vertices no polygon uses take the remaining numbers in their own index order. Example:
    // polygons {3, 1, 4} and {4, 1, 0} over 5 vertices number 3, 1 and 4 as 0, 1 and 2, then 0 as
    // 3, and the unused vertex 2 takes 4.
    for (auto& renumbered : old2new) {
        if (renumbered == NO_ID) {
            renumbered = next++;
        }
    }
    return old2new;
}
} // namespace

template <index_t dimension>
std::vector<index_t>
vertex_order_by_first_use(const SurfaceMesh<dimension>& mesh) {
    return first_use_order(mesh, [](index_t polygon) { return polygon; });
}

template <index_t dimension>
std::vector<index_t>
vertex_order_by_first_use(const SurfaceMesh<dimension>& mesh,
                          const std::vector<index_t>& polygon_old2new) {
    // Inverting the polygon permutation lets first_use_order ask which old polygon sits at each
    // new place; with {1, 0}, polygon 1 is walked first.
    std::vector<index_t> new2old(polygon_old2new.size());
    for (index_t polygon = 0; polygon < polygon_old2new.size(); ++polygon) {
        new2old[polygon_old2new[polygon]] = polygon;
    }
    return first_use_order(mesh,
                           [&new2old](index_t rank) { return new2old[rank]; });
}

template <index_t dimension>
std::vector<index_t> vertex_order_by_rank(const SurfaceMesh<dimension>& mesh,
                                          absl::Span<const index_t> ranks) {
    detail::check_ranks(ranks, mesh.nb_vertices(), "vertex_order_by_rank");
    return detail::order_by_rank(ranks);
}

template <index_t dimension>
bool has_coherent_vertex_order(const SurfaceMesh<dimension>& mesh) {
    const auto nb = mesh.nb_polygons();
    if (nb == 0) {
        return true;
    }
    // A sampled polygon counts as far when its vertex indices span more than a sixteenth of the
    // vertex count, but never less than 1 024: for 3 721 vertices, 3 721 / 16 = 232, so the bar is
    // 1 024.
    constexpr index_t MIN_FAR = 1u << 10;
    const auto far_apart = std::max(mesh.nb_vertices() / 16, MIN_FAR);
    // Evenly spread polygons tell as well as all of them on a large mesh.
    constexpr index_t MAX_SAMPLES = 1u << 13;
    const auto nb_samples = std::min(nb, MAX_SAMPLES);
    index_t far = 0;
    for (index_t sample = 0; sample < nb_samples; ++sample) {
        // The product is taken in 64 bits so sample * nb cannot overflow index_t; with nb = 20 000
        // and 8 192 samples, sample 1 picks polygon 2. When nb is at most 8 192, every polygon is
        // examined once.
        const auto polygon =
            static_cast<index_t>(std::uint64_t{sample} * nb / nb_samples);
        const auto size = mesh.nb_polygon_vertices(polygon);
        auto low = mesh.polygon_vertex({polygon, 0});
        auto high = low;
        for (local_index_t local = 1; local < size; ++local) {
            const auto vertex = mesh.polygon_vertex({polygon, local});
            low = std::min(low, vertex);
            high = std::max(high, vertex);
        }
        if (high - low > far_apart) {
            ++far;
        }
    }
    // At most a quarter may be far: with 8 192 samples, 2 048 far polygons still pass and 2 049
    // fail.
    return far <= nb_samples / 4;
}

// Definitions exist only for 2D and 3D surface meshes.
template QUARN_MESH_API std::vector<index_t>
vertex_order_by_first_use(const SurfaceMesh<2>&);
template QUARN_MESH_API std::vector<index_t>
vertex_order_by_first_use(const SurfaceMesh<3>&);
template QUARN_MESH_API std::vector<index_t>
vertex_order_by_first_use(const SurfaceMesh<2>&, const std::vector<index_t>&);
template QUARN_MESH_API std::vector<index_t>
vertex_order_by_first_use(const SurfaceMesh<3>&, const std::vector<index_t>&);
template QUARN_MESH_API std::vector<index_t>
vertex_order_by_rank(const SurfaceMesh<2>&, absl::Span<const index_t>);
template QUARN_MESH_API std::vector<index_t>
vertex_order_by_rank(const SurfaceMesh<3>&, absl::Span<const index_t>);
template QUARN_MESH_API bool has_coherent_vertex_order(const SurfaceMesh<2>&);
template QUARN_MESH_API bool has_coherent_vertex_order(const SurfaceMesh<3>&);
} // namespace quarn
