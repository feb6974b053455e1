#include <quarn/geometry/mensuration.h>

#include <cmath>

namespace {
using quarn::Point;
using quarn::Vector;

Vector<3> newell_vector(absl::Span<const Point<3>> corners) {
    std::array<double, 3> normal{0., 0., 0.};
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const auto& current = corners[i];
        const auto& next = corners[(i + 1) % corners.size()];
        normal[0] += (current.value(1) - next.value(1)) *
                     (current.value(2) + next.value(2));
        normal[1] += (current.value(2) - next.value(2)) *
                     (current.value(0) + next.value(0));
        normal[2] += (current.value(0) - next.value(0)) *
                     (current.value(1) + next.value(1));
    }
    return Vector<3>{normal};
}

std::optional<Vector<3>> unit(const Vector<3>& vector) {
    const auto length = vector.length();
    if (!(length >= quarn::GLOBAL_EPSILON)) {
        return std::nullopt;
    }
    return vector / length;
}
} // namespace

namespace quarn {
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
    return 0.5 * cross(Vector<2>{v[0], v[1]}, Vector<2>{v[0], v[2]});
}

std::optional<Vector<3>> triangle_normal(const Triangle<3>& triangle) {
    const auto& v = triangle.vertices;
    return unit(cross(Vector<3>{v[0], v[1]}, Vector<3>{v[0], v[2]}));
}

std::optional<Vector<3>> polygon_normal(absl::Span<const Point<3>> corners) {
    return unit(newell_vector(corners));
}

template <index_t dimension>
double polygon_area(absl::Span<const Point<dimension>> corners) {
    if constexpr (dimension == 2) {
        double twice = 0;
        for (std::size_t i = 0; i < corners.size(); ++i) {
            const auto& current = corners[i];
            const auto& next = corners[(i + 1) % corners.size()];
            twice += current.value(0) * next.value(1) -
                     next.value(0) * current.value(1);
        }
        return 0.5 * std::fabs(twice);
    } else {
        return 0.5 * newell_vector(corners).length();
    }
}

double tetrahedron_signed_volume(const Tetrahedron& tetrahedron) {
    const auto& v = tetrahedron.vertices;
    const Vector<3> a{v[0], v[1]};
    const Vector<3> b{v[0], v[2]};
    const Vector<3> c{v[0], v[3]};
    return cross(a, b).dot(c) / 6.;
}

double tetrahedron_volume(const Tetrahedron& tetrahedron) {
    return std::fabs(tetrahedron_signed_volume(tetrahedron));
}

template QUARN_GEOMETRY_API double triangle_area(const Triangle<2>&);
template QUARN_GEOMETRY_API double triangle_area(const Triangle<3>&);
template QUARN_GEOMETRY_API double polygon_area(absl::Span<const Point<2>>);
template QUARN_GEOMETRY_API double polygon_area(absl::Span<const Point<3>>);
} // namespace quarn
