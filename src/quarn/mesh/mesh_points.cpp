/*
 * Stores one point per vertex of a mesh and lets a builder set and create them. MeshPoints keeps
 * coordinates in points_, indexed by vertex. It answers range-checked reads and the bounding box,
 * and handles growth through append_points and reordering through renumber_points.
 * MeshPointsBuilder writes into that storage directly and asks vertices_ to create vertices,
 * refusing any point that is not finite. Points are stored at the indices that vertex creation
 * returns, so that creation must already have grown points_ to cover them. Only dimensions 2 and 3
 * are instantiated.
 */
#include <quarn/mesh/mesh_points.h>

#include <algorithm>
#include <functional>
#include <vector>

#include <quarn/basic/concat.h>
#include <quarn/basic/detail/prefetch.h>
#include <quarn/basic/openquarn_exception.h>
#include <quarn/mesh/vertex_set_builder.h>

namespace {
// Throws INVALID_INPUT carrying the point, with the calling operation named in the message.
template <quarn::index_t dimension>
void check_finite(const quarn::Point<dimension>& point, const char* operation) {
    if (!point.is_finite()) {
        throw quarn::OpenQuarnMeshException(
            point, quarn::ExceptionKind::INVALID_INPUT,
            quarn::concat("[", operation,
                          "] Point coordinates must be finite, got ", point));
    }
}
} // namespace

namespace quarn {
template <index_t dimension>
const Point<dimension>& MeshPoints<dimension>::point(index_t vertex) const {
    if (vertex >= points_.size()) {
        throw OpenQuarnMeshException(
            {}, ExceptionKind::INVALID_INPUT,
            concat("[MeshPoints::point] Vertex ", vertex,
                   " out of range, number of vertices: ", points_.size()));
    }
    return points_[vertex];
}

template <index_t dimension>
BoundingBox<dimension> MeshPoints<dimension>::bounding_box() const {
    // A mesh without points gives a default-constructed box.
    BoundingBox<dimension> box;
    for (const auto& point : points_) {
        box.add_point(point);
    }
    return box;
}

template <index_t dimension>
void MeshPoints<dimension>::append_points(index_t count) {
    // New points are value-initialised, to be set later by the builder.
    points_.resize(points_.size() + count);
}

template <index_t dimension>
void MeshPoints<dimension>::renumber_points(
    const std::vector<index_t>& old2new) {
    // Entries set to NO_ID drop their point. The result holds `kept` points, so each new index
    // must be below `kept`. For example, {2, NO_ID, 0, 1} keeps 3: old 0 goes to 2, 2 to 0, 3 to
    // 1, and old 1 is dropped.
    index_t kept = 0;
    for (const auto new_index : old2new) {
        kept += new_index != NO_ID ? 1 : 0;
    }
    std::vector<Point<dimension>> renumbered(kept);
    // A permutation writes at random over a table that may exceed the
    // caches: each place is asked for a few points ahead.
    constexpr auto AHEAD = detail::PREFETCH_AHEAD;
    for (index_t old = 0; old < old2new.size(); ++old) {
        // Prefetches the target AHEAD entries ahead, skipping dropped entries and the last AHEAD
        // positions.
        if (old + AHEAD < old2new.size() && old2new[old + AHEAD] != NO_ID) {
            detail::prefetch_for_write(&renumbered[old2new[old + AHEAD]]);
        }
        if (old2new[old] != NO_ID) {
            renumbered[old2new[old]] = points_[old];
        }
    }
    points_ = std::move(renumbered);
}

template <index_t dimension>
void MeshPointsBuilder<dimension>::set_point(index_t vertex,
                                             const Point<dimension>& point) {
    // Finiteness is checked before the range, so a non-finite point is reported even at a bad
    // index.
    check_finite(point, "MeshPointsBuilder::set_point");
    if (vertex >= points_.points_.size()) {
        throw OpenQuarnMeshException(
            {}, ExceptionKind::INVALID_INPUT,
            concat(
                "[MeshPointsBuilder::set_point] Vertex ", vertex,
                " out of range, number of vertices: ", points_.points_.size()));
    }
    points_.points_[vertex] = point;
}

template <index_t dimension>
index_t
MeshPointsBuilder<dimension>::create_point(const Point<dimension>& point) {
    check_finite(point, "MeshPointsBuilder::create_point");
    // Copied first: `point` may be a point of this mesh, which creating the
    // vertex moves.
    const auto copy = point;
    const auto vertex = vertices_.create_vertex();
    points_.points_[vertex] = copy;
    return vertex;
}

template <index_t dimension>
index_t MeshPointsBuilder<dimension>::create_points(
    absl::Span<const Point<dimension>> points) {
    for (const auto& point : points) {
        check_finite(point, "MeshPointsBuilder::create_points");
    }
    // Copied first when they are this mesh's own: creating the vertices
    // moves them.
    const auto& own = points_.points_;
    std::vector<Point<dimension>> copy;
    // std::less_equal<> and std::less<> give a total order even on pointers into different arrays,
    // where built-in comparison would not be specified.
    if (!points.empty() && !own.empty() &&
        std::less_equal<>{}(own.data(), points.data()) &&
        std::less<>{}(points.data(), own.data() + own.size())) {
        copy.assign(points.begin(), points.end());
        // The span now views `copy`, which lives until the function returns.
        points = copy;
    }
    const auto first =
        vertices_.create_vertices(static_cast<index_t>(points.size()));
    // The new vertices are first to first + size − 1.
    std::copy(points.begin(), points.end(), points_.points_.begin() + first);
    return first;
}

// Only 2D and 3D are built; other dimensions would not link.
template class MeshPoints<2>;
template class MeshPoints<3>;
template class MeshPointsBuilder<2>;
template class MeshPointsBuilder<3>;
} // namespace quarn
