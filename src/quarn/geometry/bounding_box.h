#pragma once

#include <limits>

#include <quarn/geometry/point.h>

namespace quarn {
// Axis-aligned box; empty until a point is added. Containment tests are
// closed: points on the faces are inside.
template <index_t dimension>
class BoundingBox {
public:
    // Builds an empty box.
    BoundingBox() {
        for (index_t axis = 0; axis < dimension; ++axis) {
            min_.set_value(axis, std::numeric_limits<double>::infinity());
            max_.set_value(axis, -std::numeric_limits<double>::infinity());
        }
    }

    // Returns the lowest corner (+infinity coordinates when empty).
    const Point<dimension>& min() const { return min_; }

    // Returns the highest corner (-infinity coordinates when empty).
    const Point<dimension>& max() const { return max_; }

    // Tells whether no point was added.
    bool empty() const { return min_.value(0) > max_.value(0); }

    // Grows the box to contain `point`.
    void add_point(const Point<dimension>& point) {
        for (index_t axis = 0; axis < dimension; ++axis) {
            const auto coordinate = point.value(axis);
            if (coordinate < min_.value(axis)) {
                min_.set_value(axis, coordinate);
            }
            if (coordinate > max_.value(axis)) {
                max_.set_value(axis, coordinate);
            }
        }
    }

    // Grows the box to contain `box`.
    void add_box(const BoundingBox& box) {
        if (!box.empty()) {
            add_point(box.min_);
            add_point(box.max_);
        }
    }

    // Tells whether `point` is inside or on the box.
    bool contains(const Point<dimension>& point) const {
        for (index_t axis = 0; axis < dimension; ++axis) {
            if (point.value(axis) < min_.value(axis) ||
                point.value(axis) > max_.value(axis)) {
                return false;
            }
        }
        return true;
    }

    // Tells whether `box` is inside or on this box; an empty box is inside
    // every box.
    bool contains(const BoundingBox& box) const {
        return box.empty() || (contains(box.min_) && contains(box.max_));
    }

    // Tells whether the two boxes share at least one point.
    bool intersects(const BoundingBox& box) const {
        for (index_t axis = 0; axis < dimension; ++axis) {
            if (box.max_.value(axis) < min_.value(axis) ||
                box.min_.value(axis) > max_.value(axis)) {
                return false;
            }
        }
        return true;
    }

    // Returns the centre; the box must not be empty.
    Point<dimension> center() const { return (min_ + max_) * 0.5; }

    // Returns the vector from the lowest to the highest corner; the box
    // must not be empty.
    Point<dimension> diagonal() const { return max_ - min_; }

private:
    Point<dimension> min_;
    Point<dimension> max_;
};
} // namespace quarn
