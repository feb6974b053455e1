#include <quarn/geometry/aabb_tree.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <utility>

#include <quarn/basic/concat.h>
#include <quarn/basic/openquarn_exception.h>
#include <quarn/geometry/vector.h>

namespace {
using quarn::BoundingBox;
using quarn::concat;
using quarn::ExceptionKind;
using quarn::index_t;
using quarn::NO_ID;
using quarn::OpenQuarnGeometryException;
using quarn::Point;

// Leaves hold up to this many elements; each element box is still tested
// on its own.
constexpr index_t LEAF_SIZE = 4;

// Median splits keep the depth at most ceil(log2(n)) + 1; 64 covers every
// tree of 32-bit indices.
constexpr std::size_t MAX_DEPTH = 64;

template <index_t dimension>
bool is_finite(const BoundingBox<dimension>& box) {
    return box.min().is_finite() && box.max().is_finite();
}

template <index_t dimension>
void check_finite(const Point<dimension>& point, const char* operation,
                  const char* what) {
    if (!point.is_finite()) {
        throw OpenQuarnGeometryException(
            point, ExceptionKind::INVALID_INPUT,
            concat("[", operation, "] ", what,
                   " has a coordinate that is not finite: ", point));
    }
}

// A box rounded outwards to single precision: half the size of a
// BoundingBox, which keeps the inner nodes of a tree of 100 k elements in
// a 2 MB cache. It contains the box it was made from, so tests on it only
// add candidates.
template <index_t dimension>
struct CompactBox {
    std::array<float, dimension> low;
    std::array<float, dimension> high;
};

// Returns the largest float at most `value`.
float round_down(double value) {
    constexpr auto largest = std::numeric_limits<float>::max();
    if (value > largest) {
        return largest;
    }
    if (value < -largest) {
        return -std::numeric_limits<float>::infinity();
    }
    const auto rounded = static_cast<float>(value);
    return rounded > value
               ? std::nextafter(rounded,
                                -std::numeric_limits<float>::infinity())
               : rounded;
}

// Returns the smallest float at least `value`.
float round_up(double value) {
    return -round_down(-value);
}

template <index_t dimension>
CompactBox<dimension> compact(const BoundingBox<dimension>& box) {
    CompactBox<dimension> result;
    for (index_t axis = 0; axis < dimension; ++axis) {
        result.low[axis] = round_down(box.min().value(axis));
        result.high[axis] = round_up(box.max().value(axis));
    }
    return result;
}

// Bounds of either kind of box, for the tests below.
template <index_t dimension>
double lower(const BoundingBox<dimension>& box, index_t axis) {
    return box.min().value(axis);
}
template <index_t dimension>
double upper(const BoundingBox<dimension>& box, index_t axis) {
    return box.max().value(axis);
}
template <index_t dimension>
double lower(const CompactBox<dimension>& box, index_t axis) {
    return box.low[axis];
}
template <index_t dimension>
double upper(const CompactBox<dimension>& box, index_t axis) {
    return box.high[axis];
}

template <index_t dimension, typename Box>
bool contains(const Box& box, const Point<dimension>& point) {
    for (index_t axis = 0; axis < dimension; ++axis) {
        if (point.value(axis) < lower(box, axis) ||
            point.value(axis) > upper(box, axis)) {
            return false;
        }
    }
    return true;
}

// An empty `query` (infinite bounds the wrong way round) meets nothing.
template <index_t dimension, typename Box>
bool intersects(const Box& box, const BoundingBox<dimension>& query) {
    for (index_t axis = 0; axis < dimension; ++axis) {
        if (query.max().value(axis) < lower(box, axis) ||
            query.min().value(axis) > upper(box, axis)) {
            return false;
        }
    }
    return true;
}

// Squared distance from `point` to the closest point of `box`.
template <index_t dimension, typename Box>
double squared_distance(const Point<dimension>& point, const Box& box) {
    double result = 0;
    for (index_t axis = 0; axis < dimension; ++axis) {
        const auto coordinate = point.value(axis);
        double gap = 0;
        if (coordinate < lower(box, axis)) {
            gap = lower(box, axis) - coordinate;
        } else if (coordinate > upper(box, axis)) {
            gap = coordinate - upper(box, axis);
        }
        result += gap * gap;
    }
    return result;
}

// A line p(t) = origin + t direction, t in [0, t_max], prepared for slab
// tests against many boxes.
template <index_t dimension>
class SlabLine {
public:
    SlabLine(const Point<dimension>& origin, const Point<dimension>& direction,
             double t_max)
        : t_max_(t_max) {
        for (index_t axis = 0; axis < dimension; ++axis) {
            origin_[axis] = origin.value(axis);
            inverse_[axis] = 1. / direction.value(axis);
            // The slab is entered through its lower side when the line
            // goes up, through its upper side otherwise.
            enters_high_[axis] = inverse_[axis] < 0;
            // A zero or tiny component leaves the coordinate (about)
            // constant: the slab then holds the origin or nothing.
            if (!std::isfinite(inverse_[axis])) {
                has_flat_axis_ = true;
            }
        }
    }

    // Tells whether the line meets `box`. The far parameter of each slab
    // is enlarged by a few rounding errors so that rounding can only add
    // boxes, never drop one the line truly meets.
    template <typename Box>
    bool meets(const Box& box) const {
        if (has_flat_axis_) {
            return meets_with_flat_axes(box);
        }
        constexpr double WIDENING =
            1. + 8. * std::numeric_limits<double>::epsilon();
        double t_near = 0;
        double t_far = t_max_;
        for (index_t axis = 0; axis < dimension; ++axis) {
            const auto low = lower(box, axis);
            const auto high = upper(box, axis);
            const auto entry = enters_high_[axis] ? high : low;
            const auto exit = enters_high_[axis] ? low : high;
            t_near = std::max(t_near, (entry - origin_[axis]) * inverse_[axis]);
            t_far = std::min(t_far, (exit - origin_[axis]) * inverse_[axis] *
                                        WIDENING);
        }
        return t_near <= t_far;
    }

private:
    template <typename Box>
    bool meets_with_flat_axes(const Box& box) const {
        constexpr double WIDENING =
            1. + 8. * std::numeric_limits<double>::epsilon();
        double t_near = 0;
        double t_far = t_max_;
        for (index_t axis = 0; axis < dimension; ++axis) {
            const auto low = lower(box, axis);
            const auto high = upper(box, axis);
            if (!std::isfinite(inverse_[axis])) {
                if (origin_[axis] < low || origin_[axis] > high) {
                    return false;
                }
                continue;
            }
            auto t0 = (low - origin_[axis]) * inverse_[axis];
            auto t1 = (high - origin_[axis]) * inverse_[axis];
            if (t0 > t1) {
                std::swap(t0, t1);
            }
            t_near = std::max(t_near, t0);
            t_far = std::min(t_far, t1 * WIDENING);
        }
        return t_near <= t_far;
    }

    std::array<double, dimension> origin_;
    std::array<double, dimension> inverse_;
    std::array<bool, dimension> enters_high_;
    bool has_flat_axis_{false};
    double t_max_;
};

// Number of nodes the median splits make over `count` elements. Ranges of
// one level have at most two sizes, so this takes O(log n).
index_t nb_nodes(index_t count) {
    std::map<index_t, index_t> level{{count, 1}};
    index_t nodes = 0;
    while (!level.empty()) {
        std::map<index_t, index_t> next;
        for (const auto& [size, times] : level) {
            nodes += times;
            if (size > LEAF_SIZE) {
                next[size / 2] += times;
                next[size - size / 2] += times;
            }
        }
        level = std::move(next);
    }
    return nodes;
}

// Collects the elements the visit `visit` of `tree` reports for `query`,
// in increasing order.
template <typename Tree, typename Visit, typename Query>
std::vector<index_t> collect(const Tree& tree, Visit visit,
                             const Query& query) {
    std::vector<index_t> elements;
    (tree.*visit)(query, [&elements](index_t element) {
        elements.push_back(element);
        return false;
    });
    std::sort(elements.begin(), elements.end());
    return elements;
}
} // namespace

namespace quarn {
template <index_t dimension>
class AABBTree<dimension>::Impl {
public:
    explicit Impl(const std::vector<BoundingBox<dimension>>& boxes) {
        if (boxes.size() >= NO_ID) {
            throw OpenQuarnGeometryException(
                {}, ExceptionKind::INVALID_INPUT,
                concat("[AABBTree] Too many boxes: ", boxes.size()));
        }
        entries_.reserve(boxes.size());
        for (index_t element = 0; element < boxes.size(); ++element) {
            const auto& box = boxes[element];
            if (box.empty()) {
                throw OpenQuarnGeometryException(
                    {}, ExceptionKind::INVALID_INPUT,
                    concat("[AABBTree] Box of element ", element, " is empty"));
            }
            if (!is_finite(box)) {
                throw OpenQuarnGeometryException(
                    {}, ExceptionKind::INVALID_INPUT,
                    concat("[AABBTree] Box of element ", element,
                           " has a coordinate that is not finite: min ",
                           box.min(), ", max ", box.max()));
            }
            entries_.push_back({box, element});
        }
        if (!entries_.empty()) {
            nodes_.reserve(nb_nodes(nb_elements()));
            bounding_box_ = build(0, nb_elements());
        }
    }

    const BoundingBox<dimension>& bounding_box() const { return bounding_box_; }

    index_t nb_elements() const {
        return static_cast<index_t>(entries_.size());
    }

    // Calls `on_element` on every element whose box passes `accepts`, a
    // test applied to the (larger) node boxes as well, until it returns
    // true.
    template <typename Accepts>
    void visit(const Accepts& accepts, ElementCallback on_element) const {
        if (nodes_.empty()) {
            return;
        }
        std::array<index_t, MAX_DEPTH> stack;
        std::size_t size = 0;
        stack[size++] = 0;
        while (size > 0) {
            const auto index = stack[--size];
            const auto& node = nodes_[index];
            if (!accepts(node.box)) {
                continue;
            }
            if (node.count > 0) {
                const auto end = node.first + node.count;
                for (auto entry = node.first; entry < end; ++entry) {
                    if (accepts(entries_[entry].box) &&
                        on_element(entries_[entry].element)) {
                        return;
                    }
                }
                continue;
            }
            stack[size++] = node.first;
            stack[size++] = index + 1;
        }
    }

    ClosestElement closest(const Point<dimension>& query,
                           ElementDistance distance) const {
        ClosestElement best;
        closest(0, query, distance, best);
        return best;
    }

private:
    struct Entry {
        BoundingBox<dimension> box;
        index_t element;
    };

    // A leaf holds entries [first, first + count); an inner node (count 0)
    // has its first child right after it and its second at `first`.
    struct Node {
        CompactBox<dimension> box;
        index_t first;
        index_t count;
    };

    // Builds the subtree of entries [begin, end) in depth-first order from
    // the next free node, and returns the exact box of its entries. Each
    // level partitions its range in linear time, so the whole build is
    // O(n log n).
    BoundingBox<dimension> build(index_t begin, index_t end) {
        const auto index = nodes_.size();
        nodes_.emplace_back();
        BoundingBox<dimension> box;
        if (end - begin <= LEAF_SIZE) {
            for (auto entry = begin; entry < end; ++entry) {
                box.add_box(entries_[entry].box);
            }
            nodes_[index] = {compact(box), begin, end - begin};
            return box;
        }
        // Twice the centres, to save a multiplication per coordinate.
        const auto centre = [](const Entry& entry, index_t axis) {
            return entry.box.min().value(axis) + entry.box.max().value(axis);
        };
        std::array<double, dimension> low;
        std::array<double, dimension> high;
        low.fill(std::numeric_limits<double>::infinity());
        high.fill(-std::numeric_limits<double>::infinity());
        for (auto entry = begin; entry < end; ++entry) {
            for (index_t axis = 0; axis < dimension; ++axis) {
                const auto value = centre(entries_[entry], axis);
                low[axis] = std::min(low[axis], value);
                high[axis] = std::max(high[axis], value);
            }
        }
        index_t split_axis = 0;
        for (index_t axis = 1; axis < dimension; ++axis) {
            if (high[axis] - low[axis] > high[split_axis] - low[split_axis]) {
                split_axis = axis;
            }
        }
        const auto middle = begin + (end - begin) / 2;
        std::nth_element(entries_.begin() + begin, entries_.begin() + middle,
                         entries_.begin() + end,
                         [&centre, split_axis](const Entry& a, const Entry& b) {
                             return centre(a, split_axis) <
                                    centre(b, split_axis);
                         });
        box = build(begin, middle);
        const auto second_child = static_cast<index_t>(nodes_.size());
        box.add_box(build(middle, end));
        nodes_[index] = {compact(box), second_child, 0};
        return box;
    }

    // Descends the nearer child first and skips subtrees whose box is
    // farther than the best distance so far.
    void closest(index_t index, const Point<dimension>& query,
                 ElementDistance distance, ClosestElement& best) const {
        const auto& node = nodes_[index];
        if (node.count > 0) {
            const auto end = node.first + node.count;
            for (auto entry = node.first; entry < end; ++entry) {
                const auto& candidate = entries_[entry];
                if (!is_closer(squared_distance(query, candidate.box), best)) {
                    continue;
                }
                const auto value = distance(query, candidate.element);
                if (std::isnan(value)) {
                    throw OpenQuarnGeometryException(
                        query, ExceptionKind::INVALID_INPUT,
                        concat("[AABBTree::closest_element] Distance to "
                               "element ",
                               candidate.element,
                               " is not a number, query point ", query));
                }
                if (value < best.distance ||
                    (value == best.distance &&
                     candidate.element < best.element)) {
                    best = {candidate.element, value};
                }
            }
            return;
        }
        std::array<index_t, 2> children{index + 1, node.first};
        std::array<double, 2> squared{
            squared_distance(query, nodes_[children[0]].box),
            squared_distance(query, nodes_[children[1]].box)};
        if (squared[1] < squared[0]) {
            std::swap(children[0], children[1]);
            std::swap(squared[0], squared[1]);
        }
        for (std::size_t child = 0; child < 2; ++child) {
            if (is_closer(squared[child], best)) {
                closest(children[child], query, distance, best);
            }
        }
    }

    // Tells whether a box at `squared` distance may hold an element at
    // most as far as the best one.
    static bool is_closer(double squared, const ClosestElement& best) {
        return squared <= best.distance * best.distance;
    }

    std::vector<Entry> entries_;
    std::vector<Node> nodes_;
    BoundingBox<dimension> bounding_box_;
};

template <index_t dimension>
AABBTree<dimension>::AABBTree(const std::vector<BoundingBox<dimension>>& boxes)
    : impl_(std::make_unique<Impl>(boxes)) {}

template <index_t dimension>
AABBTree<dimension>::AABBTree(AABBTree&&) noexcept = default;

template <index_t dimension>
AABBTree<dimension>&
AABBTree<dimension>::operator=(AABBTree&&) noexcept = default;

template <index_t dimension>
AABBTree<dimension>::~AABBTree() = default;

template <index_t dimension>
const BoundingBox<dimension>& AABBTree<dimension>::bounding_box() const {
    return impl_->bounding_box();
}

template <index_t dimension>
index_t AABBTree<dimension>::nb_elements() const {
    return impl_->nb_elements();
}

template <index_t dimension>
void AABBTree<dimension>::visit_elements_containing(
    const Point<dimension>& point, ElementCallback callback) const {
    check_finite(point, "AABBTree::visit_elements_containing", "Query point");
    impl_->visit(
        [&point](const auto& box) { return contains<dimension>(box, point); },
        callback);
}

template <index_t dimension>
void AABBTree<dimension>::visit_elements_intersecting(
    const BoundingBox<dimension>& box, ElementCallback callback) const {
    impl_->visit(
        [&box](const auto& other) { return intersects<dimension>(other, box); },
        callback);
}

template <index_t dimension>
void AABBTree<dimension>::visit_elements_along_ray(
    const Ray<dimension>& ray, ElementCallback callback) const {
    constexpr auto operation = "AABBTree::visit_elements_along_ray";
    check_finite(ray.origin, operation, "Ray origin");
    check_finite(ray.direction, operation, "Ray direction");
    if (ray.direction == Vector<dimension>{}) {
        throw OpenQuarnGeometryException(
            ray.origin, ExceptionKind::INVALID_INPUT,
            concat("[", operation, "] Ray direction is zero, origin ",
                   ray.origin));
    }
    const SlabLine<dimension> line{ray.origin, ray.direction,
                                   std::numeric_limits<double>::infinity()};
    impl_->visit([&line](const auto& box) { return line.meets(box); },
                 callback);
}

template <index_t dimension>
void AABBTree<dimension>::visit_elements_along_segment(
    const Segment<dimension>& segment, ElementCallback callback) const {
    constexpr auto operation = "AABBTree::visit_elements_along_segment";
    const auto& [start, end] = segment.vertices;
    check_finite(start, operation, "Segment start");
    check_finite(end, operation, "Segment end");
    // The end itself is widened like the slabs, so that a box touching it
    // is kept.
    const SlabLine<dimension> line{
        start, end - start, 1. + 8. * std::numeric_limits<double>::epsilon()};
    impl_->visit([&line](const auto& box) { return line.meets(box); },
                 callback);
}

template <index_t dimension>
typename AABBTree<dimension>::ClosestElement
AABBTree<dimension>::closest_element(const Point<dimension>& query,
                                     ElementDistance distance) const {
    constexpr auto operation = "AABBTree::closest_element";
    if (nb_elements() == 0) {
        throw OpenQuarnGeometryException(
            query, ExceptionKind::INVALID_INPUT,
            concat("[", operation, "] The tree has no element, query point ",
                   query));
    }
    check_finite(query, operation, "Query point");
    return impl_->closest(query, distance);
}

template <index_t dimension>
std::vector<index_t>
AABBTree<dimension>::elements_containing(const Point<dimension>& point) const {
    return collect(*this, &AABBTree::visit_elements_containing, point);
}

template <index_t dimension>
std::vector<index_t> AABBTree<dimension>::elements_intersecting(
    const BoundingBox<dimension>& box) const {
    return collect(*this, &AABBTree::visit_elements_intersecting, box);
}

template <index_t dimension>
std::vector<index_t>
AABBTree<dimension>::elements_along_ray(const Ray<dimension>& ray) const {
    return collect(*this, &AABBTree::visit_elements_along_ray, ray);
}

template <index_t dimension>
std::vector<index_t> AABBTree<dimension>::elements_along_segment(
    const Segment<dimension>& segment) const {
    return collect(*this, &AABBTree::visit_elements_along_segment, segment);
}

template class AABBTree<2>;
template class AABBTree<3>;
} // namespace quarn
