#pragma once

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include <quarn/basic/index.h>
#include <quarn/geometry/epsilon.h>
#include <quarn/geometry/geometry_export.h>

namespace quarn {
namespace detail {
// Throws the geometry exception of a division by a near-zero scalar.
[[noreturn]] QUARN_GEOMETRY_API void throw_division_by_zero();
} // namespace detail

// A point of the plane (dimension 2) or of space (dimension 3). Copies are
// cheap; comparisons with == are exact, inexact_equal allows
// GLOBAL_EPSILON.
template <index_t dimension>
class QUARN_GEOMETRY_API Point {
    static_assert(dimension == 2 || dimension == 3,
                  "points have dimension 2 or 3");

public:
    // Builds the origin.
    Point() { values_.fill(0.); }

    // Builds the point of the given coordinates.
    explicit Point(const std::array<double, dimension>& values)
        : values_(values) {}

    // Returns coordinate `axis` (0 to dimension - 1).
    double value(index_t axis) const { return values_[axis]; }

    // Sets coordinate `axis` (0 to dimension - 1).
    void set_value(index_t axis, double coordinate) {
        values_[axis] = coordinate;
    }

    // Returns all coordinates.
    const std::array<double, dimension>& coordinates() const { return values_; }

    // Tells whether every coordinate is finite (neither NaN nor infinite).
    bool is_finite() const {
        for (const auto coordinate : values_) {
            if (!std::isfinite(coordinate)) {
                return false;
            }
        }
        return true;
    }

    Point operator+(const Point& other) const {
        auto result = *this;
        result += other;
        return result;
    }
    Point operator-(const Point& other) const {
        auto result = *this;
        result -= other;
        return result;
    }
    Point operator*(double scalar) const {
        auto result = *this;
        result *= scalar;
        return result;
    }
    // Throws OpenQuarnGeometryException (kind 0) "[Point::operator/] Cannot
    // divide Point by something close to zero" when `divisor` is zero, below
    // the smallest normal double in magnitude, or not a number: any other
    // divisor is fine whatever the units.
    Point operator/(double divisor) const {
        auto result = *this;
        result /= divisor;
        return result;
    }
    Point& operator+=(const Point& other) {
        for (index_t axis = 0; axis < dimension; ++axis) {
            values_[axis] += other.values_[axis];
        }
        return *this;
    }
    Point& operator-=(const Point& other) {
        for (index_t axis = 0; axis < dimension; ++axis) {
            values_[axis] -= other.values_[axis];
        }
        return *this;
    }
    Point& operator*=(double scalar) {
        for (auto& coordinate : values_) {
            coordinate *= scalar;
        }
        return *this;
    }
    Point& operator/=(double divisor) {
        if (!(std::fabs(divisor) >= std::numeric_limits<double>::min())) {
            detail::throw_division_by_zero();
        }
        for (auto& coordinate : values_) {
            coordinate /= divisor;
        }
        return *this;
    }

    // Exact comparison of every coordinate.
    friend bool operator==(const Point& a, const Point& b) {
        return a.values_ == b.values_;
    }
    friend bool operator!=(const Point& a, const Point& b) { return !(a == b); }
    // Lexicographic order on the coordinates.
    friend bool operator<(const Point& a, const Point& b) {
        return a.values_ < b.values_;
    }

    // Tells whether the two points are at most GLOBAL_EPSILON apart.
    bool inexact_equal(const Point& other) const {
        double squared = 0;
        for (index_t axis = 0; axis < dimension; ++axis) {
            const auto difference = values_[axis] - other.values_[axis];
            squared += difference * difference;
        }
        return squared <= GLOBAL_EPSILON * GLOBAL_EPSILON;
    }

    // Returns the coordinates separated by blanks, each with the fewest
    // digits that read back to the same value.
    std::string string() const;

    template <typename H>
    friend H AbslHashValue(H h, const Point& point) {
        return H::combine(std::move(h), point.values_);
    }

private:
    std::array<double, dimension> values_;
};

using Point2D = Point<2>;
using Point3D = Point<3>;
} // namespace quarn
