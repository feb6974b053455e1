#pragma once

#include <memory>
#include <vector>

#include <quarn/geometry/geometry_export.h>
#include <quarn/geometry/point.h>

namespace quarn {
// Nearest-neighbour searches and colocation over a fixed list of points.
// Const queries may run concurrently.
template <index_t dimension>
class QUARN_GEOMETRY_API NNSearch {
public:
    // Result of colocated_index_mapping.
    struct ColocatedInfo {
        // Returns the number of distinct places.
        index_t nb_unique_points() const {
            return static_cast<index_t>(unique_points.size());
        }

        // Returns the number of points that share their place with an
        // earlier point.
        index_t nb_colocated_points() const {
            return static_cast<index_t>(colocated_mapping.size()) -
                   nb_unique_points();
        }

        // For each point of the search, its unique point.
        std::vector<index_t> colocated_mapping;
        // One point per distinct place: the first point of each cluster.
        std::vector<Point<dimension>> unique_points;
    };

    // Takes the points to search. Throws OpenQuarnGeometryException (kind
    // 0) when a coordinate is NaN or infinite, naming the point. An empty
    // list is allowed.
    explicit NNSearch(std::vector<Point<dimension>> points);
    NNSearch(NNSearch&&) noexcept;
    NNSearch& operator=(NNSearch&&) noexcept;
    ~NNSearch();

    // Returns the number of points.
    index_t nb_points() const;

    // Returns point `index`; throws OpenQuarnGeometryException (kind 0)
    // when out of range.
    const Point<dimension>& point(index_t index) const;

    // Returns the index of a point closest to `query` (the lowest index
    // among equidistant ones is not guaranteed). Throws
    // OpenQuarnGeometryException (kind 0) when there is no point. The
    // search tree is built on the first call, O(n log n).
    index_t closest_neighbor(const Point<dimension>& query) const;

    // Returns the indices of the points at distance at most `radius` from
    // `query`, in increasing order.
    std::vector<index_t> radius_neighbors(const Point<dimension>& query,
                                          double radius) const;

    // Groups the points into clusters: two points closer than or at
    // `tolerance` are in one cluster, transitively. Clusters are numbered
    // from 0 in the order of their first member in the point list, and the
    // unique point of a cluster is its first member. A zero tolerance
    // groups identical points only. Throws OpenQuarnGeometryException
    // (kind 0) when `tolerance` is negative or NaN. Expected linear time
    // (a hash grid of cells about twice the tolerance, which points found
    // alone on a coarser grid skip).
    ColocatedInfo colocated_index_mapping(double tolerance) const;

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

using NNSearch2D = NNSearch<2>;
using NNSearch3D = NNSearch<3>;
} // namespace quarn
