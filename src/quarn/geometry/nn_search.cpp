#include <quarn/geometry/nn_search.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <mutex>

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>
#include <absl/hash/hash.h>
#include <nanoflann.hpp>

#include <quarn/basic/concat.h>
#include <quarn/basic/detail/prefetch.h>
#include <quarn/basic/openquarn_exception.h>
#include <quarn/geometry/bounding_box.h>

namespace {
using quarn::index_t;
using quarn::NO_ID;
using quarn::Point;

template <index_t dimension>
double squared_distance(const Point<dimension>& a, const Point<dimension>& b) {
    double result = 0;
    for (index_t axis = 0; axis < dimension; ++axis) {
        const auto difference = a.value(axis) - b.value(axis);
        result += difference * difference;
    }
    return result;
}

template <index_t dimension>
struct PointAdaptor {
    std::size_t kdtree_get_point_count() const { return points->size(); }
    double kdtree_get_pt(std::size_t index, std::size_t axis) const {
        return (*points)[index].value(static_cast<index_t>(axis));
    }
    template <typename Box>
    bool kdtree_get_bbox(Box& /*box*/) const {
        return false;
    }

    const std::vector<Point<dimension>>* points;
};

// Keeps every point at distance at most the radius (nanoflann's own result
// set excludes the radius itself).
class InclusiveRadiusResultSet {
public:
    InclusiveRadiusResultSet(double squared_radius, std::vector<index_t>& found)
        : squared_radius_(squared_radius), found_(found) {}

    void init() {}
    std::size_t size() const { return found_.size(); }
    bool full() const { return true; }
    // The tree keeps candidates strictly closer than this bound.
    double worstDist() const {
        return std::nextafter(squared_radius_,
                              std::numeric_limits<double>::infinity());
    }
    bool addPoint(double squared_distance, index_t index) {
        if (squared_distance <= squared_radius_) {
            found_.push_back(index);
        }
        return true;
    }

private:
    double squared_radius_;
    std::vector<index_t>& found_;
};

// Hash grid over the points for colocation: cells of side `cell_size`
// indexed by integer coordinates. The cell table stores one point index per
// cell and computes cell coordinates from the point on demand, which keeps
// it at a few bytes per cell.
template <index_t dimension>
class ColocationGrid {
    using Key = std::array<std::int64_t, dimension>;

    struct Context {
        Key key(index_t point) const {
            Key result;
            const auto& coordinates = (*points)[point];
            for (index_t axis = 0; axis < dimension; ++axis) {
                result[axis] = static_cast<std::int64_t>(
                    std::floor((coordinates.value(axis) - min.value(axis)) *
                               inverse_size));
            }
            return result;
        }

        const std::vector<Point<dimension>>* points;
        Point<dimension> min;
        double inverse_size;
    };

    struct CellHash {
        using is_transparent = void;
        std::size_t operator()(index_t point) const {
            return absl::Hash<Key>{}(context->key(point));
        }
        std::size_t operator()(const Key& key) const {
            return absl::Hash<Key>{}(key);
        }
        const Context* context;
    };

    struct CellEq {
        using is_transparent = void;
        bool operator()(index_t a, index_t b) const {
            return context->key(a) == context->key(b);
        }
        bool operator()(index_t a, const Key& b) const {
            return context->key(a) == b;
        }
        bool operator()(const Key& a, index_t b) const {
            return a == context->key(b);
        }
        const Context* context;
    };

public:
    ColocationGrid(const std::vector<Point<dimension>>& points,
                   double tolerance)
        : points_(points), squared_tolerance_(tolerance * tolerance),
          cells_(0, CellHash{&context_}, CellEq{&context_}) {
        quarn::BoundingBox<dimension> box;
        for (const auto& point : points) {
            box.add_point(point);
        }
        double extent = 0;
        for (index_t axis = 0; axis < dimension; ++axis) {
            extent =
                std::max(extent, box.max().value(axis) - box.min().value(axis));
        }
        // Cells at least twice the tolerance: points within tolerance are
        // in the same or adjacent cells despite rounding. The floor on the
        // size keeps cell coordinates far inside 64-bit integers.
        cell_size_ = std::max(2 * tolerance, std::ldexp(extent, -60));
        if (cell_size_ == 0.) {
            cell_size_ = 1.;
        }
        context_ = Context{&points, box.min(), 1. / cell_size_};
        find_isolated_points(box.min(), extent, tolerance);
        build();
    }

    typename quarn::NNSearch<dimension>::ColocatedInfo cluster() {
        const auto nb_points = static_cast<index_t>(points_.size());
        typename quarn::NNSearch<dimension>::ColocatedInfo info;
        info.colocated_mapping.assign(nb_points, NO_ID);
        std::vector<index_t> queue;
        for (index_t first = 0; first < nb_points; ++first) {
            if (info.colocated_mapping[first] != NO_ID) {
                continue;
            }
            // Clusters are discovered from their lowest point: numbering
            // follows the first members.
            const auto cluster = info.nb_unique_points();
            info.unique_points.push_back(points_[first]);
            info.colocated_mapping[first] = cluster;
            if (is_isolated(first)) {
                continue;
            }
            queue.assign(1, first);
            while (!queue.empty()) {
                const auto current = queue.back();
                queue.pop_back();
                visit_neighbors(current, cluster, info.colocated_mapping,
                                queue);
            }
        }
        return info;
    }

private:
    // With cells of twice the tolerance, a point lies within the tolerance
    // of about six neighbour cells, each a hash probe. Most points of a
    // mesh are far from any other, though: coarse cells sized on the
    // density (a grid about as fine as a surface of the points' extent
    // would need) find those alone in their coarse cell and farther than
    // the tolerance from its faces, which no other point can reach, at the
    // cost of one count per point. Only the others enter the fine grid.
    // Crowded coarse cells (dense places, curves) cost only the count.
    void find_isolated_points(const Point<dimension>& min, double extent,
                              double tolerance) {
        const auto nb_points = static_cast<index_t>(points_.size());
        const auto size =
            extent / (2 * std::sqrt(static_cast<double>(nb_points)));
        // A cell is one 64-bit word: its coordinates, about 2 sqrt(n) per
        // axis at most, packed side by side.
        constexpr unsigned BITS = 64 / dimension;
        // Too close to the fine cells to save their probes, or too many
        // cells per axis for the packing.
        if (!(size >= 8 * cell_size_) ||
            extent / size + 2 >= std::ldexp(1., BITS)) {
            return;
        }
        const auto inverse_size = 1. / size;
        // Rounding of the cell coordinates, far above the error of the
        // subtraction and product that give them.
        const auto margin = tolerance * (1 + 1e-6) + extent * 1e-12;
        // Cell coordinate along one axis. The cells start half a cell
        // before the box: points often lie on its faces (a box-shaped mesh
        // lies on them all), which must not be cell faces too.
        const auto position = [&](const Point<dimension>& point, index_t axis) {
            return (point.value(axis) - min.value(axis)) * inverse_size + 0.5;
        };
        const auto key_of = [&](const Point<dimension>& point) {
            std::uint64_t key = 0;
            for (index_t axis = 0; axis < dimension; ++axis) {
                key = (key << BITS) |
                      static_cast<std::uint64_t>(position(point, axis));
            }
            return key;
        };
        // The cells met once, and the few met again: a point alone in its
        // cell is in the first set only. Two sets of keys take half the
        // memory of counts, and the second pass reads only the small one.
        absl::flat_hash_set<std::uint64_t> met;
        absl::flat_hash_set<std::uint64_t> crowded;
        // Reserved for every point: no rehash on the way.
        met.reserve(nb_points);
        // The cells of a large point set spread over a table far larger
        // than the caches: each is asked for a few points ahead.
        constexpr auto AHEAD = quarn::detail::PREFETCH_AHEAD;
        for (index_t point = 0; point < nb_points; ++point) {
            if (point + AHEAD < nb_points) {
                met.prefetch(key_of(points_[point + AHEAD]));
            }
            const auto key = key_of(points_[point]);
            if (!met.insert(key).second) {
                crowded.insert(key);
            }
        }
        absl::flat_hash_set<std::uint64_t>().swap(met);
        isolated_.assign(nb_points, false);
        for (index_t point = 0; point < nb_points; ++point) {
            if (crowded.contains(key_of(points_[point]))) {
                continue;
            }
            const auto& coordinates = points_[point];
            bool inside = true;
            for (index_t axis = 0; axis < dimension && inside; ++axis) {
                const auto at = position(coordinates, axis);
                const auto below = (at - std::floor(at)) * size;
                inside = below > margin && size - below > margin;
            }
            isolated_[point] = inside;
        }
    }

    bool is_isolated(index_t point) const {
        return !isolated_.empty() && isolated_[point];
    }

    void build() {
        const auto nb_points = static_cast<index_t>(points_.size());
        cells_.reserve(nb_points);
        cell_of_.resize(nb_points);
        for (index_t point = 0; point < nb_points; ++point) {
            if (is_isolated(point)) {
                continue;
            }
            const auto [it, inserted] = cells_.insert(point);
            if (inserted) {
                cell_of_[point] = static_cast<index_t>(offsets_.size());
                offsets_.push_back(0);
            } else {
                cell_of_[point] = cell_of_[*it];
            }
            ++offsets_[cell_of_[point]];
        }
        // Counts to offsets, then members by cell in increasing point order.
        alive_ = offsets_;
        index_t start = 0;
        for (auto& offset : offsets_) {
            const auto count = offset;
            offset = start;
            start += count;
        }
        members_.resize(start);
        std::vector<index_t> fill = offsets_;
        for (index_t point = 0; point < nb_points; ++point) {
            if (!is_isolated(point)) {
                members_[fill[cell_of_[point]]++] = point;
            }
        }
    }

    // Scans the cells that can hold points within tolerance of `current`,
    // moves the unvisited points within tolerance to the cluster and drops
    // every visited point from the cells, so each point is taken once.
    void visit_neighbors(index_t current, index_t cluster,
                         std::vector<index_t>& mapping,
                         std::vector<index_t>& queue) {
        const auto& point = points_[current];
        const auto key = context_.key(current);
        std::array<double, dimension> fraction;
        for (index_t axis = 0; axis < dimension; ++axis) {
            fraction[axis] = (point.value(axis) - context_.min.value(axis)) *
                                 context_.inverse_size -
                             static_cast<double>(key[axis]);
        }
        const auto margin =
            squared_tolerance_ * (1 + 1e-6) + cell_size_ * cell_size_ * 1e-20;
        // On each axis, the side cells too far by that axis alone are
        // skipped before the full gap is measured: with a tolerance well
        // below the spacing, only the point's own cell is left.
        std::array<int, dimension> lowest;
        std::array<int, dimension> highest;
        for (index_t axis = 0; axis < dimension; ++axis) {
            const auto below = fraction[axis] * cell_size_;
            const auto above = (1 - fraction[axis]) * cell_size_;
            lowest[axis] = below * below <= margin ? -1 : 0;
            highest[axis] = above * above <= margin ? 1 : 0;
        }
        auto offset = lowest;
        while (true) {
            double squared_gap = 0;
            for (index_t axis = 0; axis < dimension; ++axis) {
                double gap = 0;
                if (offset[axis] < 0) {
                    gap = fraction[axis] * cell_size_;
                } else if (offset[axis] > 0) {
                    gap = (1 - fraction[axis]) * cell_size_;
                }
                squared_gap += gap * gap;
            }
            if (squared_gap <= margin) {
                scan_cell(neighbor_cell(current, key, offset), point, cluster,
                          mapping, queue);
            }
            index_t axis = 0;
            while (axis < dimension && offset[axis] == highest[axis]) {
                offset[axis] = lowest[axis];
                ++axis;
            }
            if (axis == dimension) {
                break;
            }
            ++offset[axis];
        }
    }

    index_t neighbor_cell(index_t current, const Key& key,
                          const std::array<int, dimension>& offset) const {
        bool same = true;
        auto neighbor = key;
        for (index_t axis = 0; axis < dimension; ++axis) {
            neighbor[axis] += offset[axis];
            same = same && offset[axis] == 0;
        }
        if (same) {
            return cell_of_[current];
        }
        const auto it = cells_.find(neighbor);
        return it == cells_.end() ? NO_ID : cell_of_[*it];
    }

    void scan_cell(index_t cell, const Point<dimension>& point, index_t cluster,
                   std::vector<index_t>& mapping, std::vector<index_t>& queue) {
        if (cell == NO_ID) {
            return;
        }
        const auto begin = offsets_[cell];
        auto& alive = alive_[cell];
        for (index_t slot = begin; slot < begin + alive;) {
            const auto candidate = members_[slot];
            bool remove = mapping[candidate] != NO_ID;
            if (!remove && squared_distance(point, points_[candidate]) <=
                               squared_tolerance_) {
                mapping[candidate] = cluster;
                queue.push_back(candidate);
                remove = true;
            }
            if (remove) {
                --alive;
                members_[slot] = members_[begin + alive];
            } else {
                ++slot;
            }
        }
    }

    const std::vector<Point<dimension>>& points_;
    double squared_tolerance_;
    double cell_size_{1.};
    Context context_{};
    absl::flat_hash_set<index_t, CellHash, CellEq> cells_;
    // Points no other point can reach (see find_isolated_points); empty
    // when the coarse search was skipped.
    std::vector<bool> isolated_;
    std::vector<index_t> cell_of_;
    std::vector<index_t> offsets_;
    std::vector<index_t> alive_;
    std::vector<index_t> members_;
};
} // namespace

namespace quarn {
template <index_t dimension>
class NNSearch<dimension>::Impl {
    using Adaptor = PointAdaptor<dimension>;
    using Tree = nanoflann::KDTreeSingleIndexAdaptor<
        nanoflann::L2_Simple_Adaptor<double, Adaptor>, Adaptor,
        static_cast<int>(dimension), index_t>;

public:
    explicit Impl(std::vector<Point<dimension>> points)
        : points_(std::move(points)) {
        if (points_.size() >= NO_ID) {
            throw OpenQuarnGeometryException(
                {}, ExceptionKind::INVALID_INPUT,
                concat("[NNSearch::NNSearch] Too many points: ",
                       points_.size()));
        }
        for (std::size_t i = 0; i < points_.size(); ++i) {
            if (!points_[i].is_finite()) {
                throw OpenQuarnGeometryException(
                    points_[i], ExceptionKind::INVALID_INPUT,
                    concat(
                        "[NNSearch::NNSearch] Point ", i,
                        " has a coordinate that is not finite: ", points_[i]));
            }
        }
        adaptor_.points = &points_;
    }

    const std::vector<Point<dimension>>& points() const { return points_; }

    const Tree& tree() const {
        std::call_once(tree_built_, [this] {
            tree_ = std::make_unique<Tree>(
                static_cast<int>(dimension), adaptor_,
                nanoflann::KDTreeSingleIndexAdaptorParams{10});
        });
        return *tree_;
    }

private:
    std::vector<Point<dimension>> points_;
    Adaptor adaptor_{};
    mutable std::once_flag tree_built_;
    mutable std::unique_ptr<Tree> tree_;
};

template <index_t dimension>
NNSearch<dimension>::NNSearch(std::vector<Point<dimension>> points)
    : impl_(std::make_unique<Impl>(std::move(points))) {}

template <index_t dimension>
NNSearch<dimension>::NNSearch(NNSearch&&) noexcept = default;

template <index_t dimension>
NNSearch<dimension>&
NNSearch<dimension>::operator=(NNSearch&&) noexcept = default;

template <index_t dimension>
NNSearch<dimension>::~NNSearch() = default;

template <index_t dimension>
index_t NNSearch<dimension>::nb_points() const {
    return static_cast<index_t>(impl_->points().size());
}

template <index_t dimension>
const Point<dimension>& NNSearch<dimension>::point(index_t index) const {
    if (index >= nb_points()) {
        throw OpenQuarnGeometryException(
            {}, ExceptionKind::INVALID_INPUT,
            concat("[NNSearch::point] Index ", index,
                   " out of range, number of points: ", nb_points()));
    }
    return impl_->points()[index];
}

template <index_t dimension>
index_t
NNSearch<dimension>::closest_neighbor(const Point<dimension>& query) const {
    if (nb_points() == 0) {
        throw OpenQuarnGeometryException(
            query, ExceptionKind::INVALID_INPUT,
            "[NNSearch::closest_neighbor] The search holds no point");
    }
    index_t closest = NO_ID;
    double squared = 0;
    impl_->tree().knnSearch(query.coordinates().data(), 1, &closest, &squared);
    return closest;
}

template <index_t dimension>
std::vector<index_t>
NNSearch<dimension>::radius_neighbors(const Point<dimension>& query,
                                      double radius) const {
    std::vector<index_t> found;
    if (nb_points() == 0 || !(radius >= 0)) {
        return found;
    }
    InclusiveRadiusResultSet result{radius * radius, found};
    impl_->tree().findNeighbors(result, query.coordinates().data(),
                                nanoflann::SearchParams{32, 0, false});
    std::sort(found.begin(), found.end());
    return found;
}

template <index_t dimension>
typename NNSearch<dimension>::ColocatedInfo
NNSearch<dimension>::colocated_index_mapping(double tolerance) const {
    if (!(tolerance >= 0) || !std::isfinite(tolerance)) {
        throw OpenQuarnGeometryException(
            {}, ExceptionKind::INVALID_INPUT,
            concat("[NNSearch::colocated_index_mapping] The tolerance must be "
                   "a finite non-negative number, got ",
                   tolerance));
    }
    if (nb_points() == 0) {
        return {};
    }
    return ColocationGrid<dimension>{impl_->points(), tolerance}.cluster();
}

template class NNSearch<2>;
template class NNSearch<3>;
} // namespace quarn
