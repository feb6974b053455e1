#pragma once

#include <cmath>

#include <quarn/geometry/point.h>

namespace quarn {
// A displacement of the plane or of space; a Point with the vector
// operations added.
template <index_t dimension>
class Vector : public Point<dimension> {
public:
    // Builds the zero vector.
    Vector() = default;

    // Builds the vector of the given components.
    explicit Vector(const std::array<double, dimension>& values)
        : Point<dimension>(values) {}

    // Builds the vector from the origin to `point`.
    explicit Vector(const Point<dimension>& point) : Point<dimension>(point) {}

    // Builds the vector from `from` to `to`.
    Vector(const Point<dimension>& from, const Point<dimension>& to)
        : Point<dimension>(to - from) {}

    Vector operator+(const Vector& other) const {
        return Vector{Point<dimension>::operator+(other)};
    }
    Vector operator-(const Vector& other) const {
        return Vector{Point<dimension>::operator-(other)};
    }
    Vector operator*(double scalar) const {
        return Vector{Point<dimension>::operator*(scalar)};
    }
    // Throws like Point::operator/ when |divisor| is below GLOBAL_EPSILON.
    Vector operator/(double divisor) const {
        return Vector{Point<dimension>::operator/(divisor)};
    }

    // Returns the dot product.
    double dot(const Vector& other) const {
        double result = 0;
        for (index_t axis = 0; axis < dimension; ++axis) {
            result += this->value(axis) * other.value(axis);
        }
        return result;
    }

    // Returns the squared Euclidean length.
    double length2() const { return dot(*this); }

    // Returns the Euclidean length.
    double length() const { return std::sqrt(length2()); }

    // Returns the unit vector of the same direction. Throws the geometry
    // exception of Point::operator/ when the length is below
    // GLOBAL_EPSILON.
    Vector normalize() const { return *this / length(); }
};

// Returns the cross product of two vectors of space.
inline Vector<3> cross(const Vector<3>& a, const Vector<3>& b) {
    return Vector<3>{{a.value(1) * b.value(2) - a.value(2) * b.value(1),
                      a.value(2) * b.value(0) - a.value(0) * b.value(2),
                      a.value(0) * b.value(1) - a.value(1) * b.value(0)}};
}

// Returns the z component of the cross product of two plane vectors (twice
// the signed area of the triangle they span).
inline double cross(const Vector<2>& a, const Vector<2>& b) {
    return a.value(0) * b.value(1) - a.value(1) * b.value(0);
}

using Vector2D = Vector<2>;
using Vector3D = Vector<3>;
} // namespace quarn
