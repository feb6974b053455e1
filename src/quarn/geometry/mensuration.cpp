/*
 * Computes areas, unit normals, tetrahedron volumes and degeneracy tests for triangles and
 * polygons. In space, polygon work goes through newell_vector, which sums the Newell normal
 * relative to the first corner and records the longest squared side and the largest absolute
 * coordinate. unit turns that vector into polygon_normal and triangle_normal, and the 3D
 * polygon_area takes half its length. Degeneracy is decided by is_negligible_area, which compares
 * a doubled area against DEGENERATE_RATIO times the longest side squared, plus a rounding term
 * scaled by the coordinate magnitude.
 */
#include <quarn/geometry/mensuration.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {
using quarn::Point;
using quarn::Vector;

// This is the rounding step of 1.0; multiplied by a coordinate magnitude, it gives the rounding of
// that coordinate.
constexpr double ROUNDING = std::numeric_limits<double>::epsilon();

// The Newell vector of the polygon, taken from its first corner so that
// its accuracy does not depend on where the polygon lies, with the
// squared length of the longest side and the largest coordinate.
struct NewellVector {
    Vector<3> vector;
    double longest2{0.};
    double magnitude{0.};
};

// Each side i to i+1 adds its share of the shoelace sum on the yz, zx and xy projections. For a
// planar polygon, the resulting vector's length is twice its area. Empty input returns a zero
// vector with zero bounds.
NewellVector newell_vector(absl::Span<const Point<3>> corners) {
    NewellVector result;
    if (corners.empty()) {
        return result;
    }
    // Subtracting the first corner before the products keeps them small when the polygon lies far
    // from the origin, so large coordinates do not cancel away its area.
    const auto& origin = corners[0];
    std::array<double, 3> normal{0., 0., 0.};
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const auto current = corners[i] - origin;
        // The modulo closes the polygon with the side from the last corner back to the first.
        const auto next = corners[(i + 1) % corners.size()] - origin;
        normal[0] += (current.value(1) - next.value(1)) *
                     (current.value(2) + next.value(2));
        normal[1] += (current.value(2) - next.value(2)) *
                     (current.value(0) + next.value(0));
        normal[2] += (current.value(0) - next.value(0)) *
                     (current.value(1) + next.value(1));
        result.longest2 =
            std::max(result.longest2, Vector<3>{current - next}.length2());
        // The magnitude is read from the stored coordinates rather than the shifted ones, because
        // the rounding lies in the stored values.
        for (quarn::index_t axis = 0; axis < 3; ++axis) {
            result.magnitude =
                std::max(result.magnitude, std::fabs(corners[i].value(axis)));
        }
    }
    result.vector = Vector<3>{normal};
    return result;
}

// The Newell length is twice the area and is tested as such. For example, corners O, X, 2X give a
// zero vector, which counts as negligible and yields no normal.
std::optional<Vector<3>> unit(const NewellVector& newell) {
    const auto length = newell.vector.length();
    if (quarn::is_negligible_area(length, std::sqrt(newell.longest2),
                                  newell.magnitude)) {
        return std::nullopt;
    }
    return newell.vector / length;
}
} // namespace

namespace quarn {
// In 3D this is half the cross product of the two edges leaving v[0]. In 2D it is the absolute
// value of the signed area.
template <index_t dimension>
double triangle_area(const Triangle<dimension>& triangle) {
    const auto& v = triangle.vertices;
    if constexpr (dimension == 2) {
        return std::fabs(triangle_signed_area(triangle));
    } else {
        return 0.5 *
               cross(Vector<3>{v[0], v[1]}, Vector<3>{v[0], v[2]}).length();
    }
}

double triangle_signed_area(const Triangle<2>& triangle) {
    const auto& v = triangle.vertices;
    // For corners (0,0), (0,1), (1,0) the cross product is 0*0 - 1*1 = -1, giving -0.5 for this
    // clockwise order.
    return 0.5 * cross(Vector<2>{v[0], v[1]}, Vector<2>{v[0], v[2]});
}

std::optional<Vector<3>> triangle_normal(const Triangle<3>& triangle) {
    const auto& v = triangle.vertices;
    // Routing triangles through the polygon path gives them the same degeneracy rule and
    // first-corner accuracy.
    return polygon_normal(v);
}

std::optional<Vector<3>> polygon_normal(absl::Span<const Point<3>> corners) {
    return unit(newell_vector(corners));
}

bool is_negligible_length(double length, double magnitude) {
    // The negated comparison makes NaN count as negligible. For example, with magnitude 1 the
    // bound is 64 * 2.2e-16, about 1.4e-14.
    return !(length > NEGLIGIBLE_ROUNDINGS * ROUNDING * magnitude);
}

// NaN counts as negligible here too. For example, with longest 1 and magnitude 0, any doubled area
// up to 1e-12 is negligible.
bool is_negligible_area(double twice_area, double longest, double magnitude) {
    return !(twice_area >
             DEGENERATE_RATIO * longest * longest +
                 NEGLIGIBLE_ROUNDINGS * ROUNDING * magnitude * longest);
}

template <index_t dimension>
bool is_polygon_degenerate(absl::Span<const Point<dimension>> corners) {
    // Empty input, single points and segments are always degenerate.
    if (corners.size() < 3) {
        return true;
    }
    double longest = 0.;
    double magnitude = 0.;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const auto& next = corners[(i + 1) % corners.size()];
        longest =
            std::max(longest, Vector<dimension>{corners[i], next}.length());
        for (index_t axis = 0; axis < dimension; ++axis) {
            magnitude = std::max(magnitude, std::fabs(corners[i].value(axis)));
        }
    }
    // polygon_area returns half the sum, so it is doubled back to match the twice_area parameter.
    return is_negligible_area(2. * polygon_area<dimension>(corners), longest,
                              magnitude);
}

template <index_t dimension>
double polygon_area(absl::Span<const Point<dimension>> corners) {
    if (corners.empty()) {
        return 0.;
    }
    // The shoelace sum is used in 2D and the Newell vector in 3D.
    if constexpr (dimension == 2) {
        // From the first corner, for an accuracy that does not depend on
        // where the polygon lies.
        const auto& origin = corners[0];
        double twice = 0;
        for (std::size_t i = 0; i < corners.size(); ++i) {
            const auto current = corners[i] - origin;
            const auto next = corners[(i + 1) % corners.size()] - origin;
            twice += current.value(0) * next.value(1) -
                     next.value(0) * current.value(1);
        }
        // fabs makes the result independent of corner order. For example, the square (0,0), (2,0),
        // (2,2), (0,2) gives twice = 8 and an area of 4.
        return 0.5 * std::fabs(twice);
    } else {
        return 0.5 * newell_vector(corners).vector.length();
    }
}

double tetrahedron_signed_volume(const Tetrahedron& tetrahedron) {
    const auto& v = tetrahedron.vertices;
    const Vector<3> a{v[0], v[1]};
    const Vector<3> b{v[0], v[2]};
    const Vector<3> c{v[0], v[3]};
    // This is the scalar triple product over 6. For example, O, X, Y, Z gives cross(X, Y) = Z, dot
    // Z = 1, so the volume is 1/6.
    return cross(a, b).dot(c) / 6.;
}

double tetrahedron_volume(const Tetrahedron& tetrahedron) {
    return std::fabs(tetrahedron_signed_volume(tetrahedron));
}

// Explicit instantiations make the templates defined in this file available to other files for
// dimensions 2 and 3.
template QUARN_GEOMETRY_API double triangle_area(const Triangle<2>&);
template QUARN_GEOMETRY_API double triangle_area(const Triangle<3>&);
template QUARN_GEOMETRY_API double polygon_area(absl::Span<const Point<2>>);
template QUARN_GEOMETRY_API double polygon_area(absl::Span<const Point<3>>);
template QUARN_GEOMETRY_API bool
    is_polygon_degenerate(absl::Span<const Point<2>>);
template QUARN_GEOMETRY_API bool
    is_polygon_degenerate(absl::Span<const Point<3>>);
} // namespace quarn
