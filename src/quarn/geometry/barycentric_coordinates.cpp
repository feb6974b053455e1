/*
 * Computes barycentric weights of a point against a segment, a triangle or a tetrahedron. When the
 * element is degenerate, it falls back to the next lower element: a tetrahedron uses its largest
 * facet, a triangle uses its longest edge, and a zero-length segment puts all weight on its first
 * end. The dropped corners get weight 0. The segment and triangle versions are templates,
 * explicitly instantiated at the end for 2 and 3 dimensions.
 */
#include <quarn/geometry/barycentric_coordinates.h>

#include <algorithm>
#include <cmath>

#include <quarn/geometry/vector.h>

namespace quarn {
template <index_t dimension>
std::array<double, 2>
safe_segment_barycentric_coordinates(const Point<dimension>& point,
                                     const Segment<dimension>& segment) {
    const auto& [p0, p1] = segment.vertices;
    const Vector<dimension> direction{p0, p1};
    const auto squared_length = direction.length2();
    // A zero-length segment would divide by zero below, so the first end takes all the weight.
    if (squared_length == 0.) {
        return {1., 0.};
    }
    // The parameter is t = (point - p0)·d / |d|², clamped to [0, 1]. For example, ends (0,0,0) and
    // (4,0,0) with point (1,2,0) give 4/16 = 0.25, so the weights are (0.75, 0.25).
    const auto parameter = std::clamp(
        Vector<dimension>{p0, point}.dot(direction) / squared_length, 0., 1.);
    return {1. - parameter, parameter};
}

template <index_t dimension>
std::array<double, 3>
safe_triangle_barycentric_coordinates(const Point<dimension>& point,
                                      const Triangle<dimension>& triangle) {
    const auto& v = triangle.vertices;
    const Vector<dimension> e0{v[0], v[1]};
    const Vector<dimension> e1{v[0], v[2]};
    const Vector<dimension> ep{v[0], point};
    const auto d00 = e0.dot(e0);
    const auto d01 = e0.dot(e1);
    const auto d11 = e1.dot(e1);
    // d12 only serves to find the longest edge; the weights themselves use d00, d01 and d11.
    const auto d12 = Vector<dimension>{v[1], v[2]}.length2();
    // denominator = (twice the area)^2; degenerate when the height over the
    // longest edge is below epsilon.
    const auto denominator = d00 * d11 - d01 * d01;
    const auto longest = std::max({d00, d11, d12});
    // The negated comparison also sends a NaN denominator to the fallback branch.
    if (!(denominator > GLOBAL_EPSILON * GLOBAL_EPSILON * longest)) {
        std::array<double, 3> weights{0., 0., 0.};
        // Ties go to edge v0v1 first, then v0v2. For the collinear corners O, X, 2X: d00 = 1, d11
        // = 4 and d12 = 1, so edge v0v2 is picked.
        if (longest == d00) {
            const auto w = safe_segment_barycentric_coordinates(
                point, Segment<dimension>{v[0], v[1]});
            weights[0] = w[0];
            weights[1] = w[1];
        } else if (longest == d11) {
            const auto w = safe_segment_barycentric_coordinates(
                point, Segment<dimension>{v[0], v[2]});
            weights[0] = w[0];
            weights[2] = w[1];
        } else {
            const auto w = safe_segment_barycentric_coordinates(
                point, Segment<dimension>{v[1], v[2]});
            weights[1] = w[0];
            weights[2] = w[1];
        }
        return weights;
    }
    const auto dp0 = ep.dot(e0);
    const auto dp1 = ep.dot(e1);
    // These are Cramer's rule on the 2×2 Gram system, so a point off the plane gets the weights of
    // its orthogonal projection. For O, X, Y and point (0.25, 0.5, 7): w1 = 0.25, w2 = 0.5, w0 =
    // 0.25.
    const auto w1 = (d11 * dp0 - d01 * dp1) / denominator;
    const auto w2 = (d00 * dp1 - d01 * dp0) / denominator;
    return {1. - w1 - w2, w1, w2};
}

std::array<double, 4>
safe_tetrahedron_barycentric_coordinates(const Point<3>& point,
                                         const Tetrahedron& tetrahedron) {
    const auto& v = tetrahedron.vertices;
    const Vector<3> e1{v[0], v[1]};
    const Vector<3> e2{v[0], v[2]};
    const Vector<3> e3{v[0], v[3]};
    const Vector<3> ep{v[0], point};
    // The triple product equals six times the signed volume, and also the doubled area of a facet
    // times the height over it.
    const auto determinant = e1.dot(cross(e2, e3));

    // Facet f is opposite corner f; its doubled area decides degeneracy.
    static constexpr std::array<std::array<int, 3>, 4> FACETS{
        {{1, 2, 3}, {0, 2, 3}, {0, 1, 3}, {0, 1, 2}}};
    int largest = 0;
    // Starting at -1 makes the first facet win even when every area is zero.
    double largest_doubled_area = -1;
    for (int f = 0; f < 4; ++f) {
        const auto& facet = FACETS[f];
        const auto doubled_area = cross(Vector<3>{v[facet[0]], v[facet[1]]},
                                        Vector<3>{v[facet[0]], v[facet[2]]})
                                      .length();
        if (doubled_area > largest_doubled_area) {
            largest_doubled_area = doubled_area;
            largest = f;
        }
    }
    // |determinant| / largest doubled area is the height over that facet. When it is below
    // epsilon, or NaN, that facet's triangle weights are used instead.
    if (!(std::fabs(determinant) > GLOBAL_EPSILON * largest_doubled_area)) {
        const auto& facet = FACETS[largest];
        const auto w = safe_triangle_barycentric_coordinates(
            point, Triangle<3>{v[facet[0]], v[facet[1]], v[facet[2]]});
        std::array<double, 4> weights{0., 0., 0., 0.};
        for (int i = 0; i < 3; ++i) {
            // Facet corners map back to tetrahedron indices; the opposite corner keeps weight 0.
            weights[facet[i]] = w[i];
        }
        return weights;
    }
    // Cramer's rule on [e1 e2 e3] w = ep: each numerator replaces one column with ep.
    const auto w1 = ep.dot(cross(e2, e3)) / determinant;
    const auto w2 = e1.dot(cross(ep, e3)) / determinant;
    const auto w3 = e1.dot(cross(e2, ep)) / determinant;
    return {1. - w1 - w2 - w3, w1, w2, w3};
}

// Exported explicit instantiations for 2 and 3 dimensions.
template QUARN_GEOMETRY_API std::array<double, 2>
safe_segment_barycentric_coordinates(const Point<2>&, const Segment<2>&);
template QUARN_GEOMETRY_API std::array<double, 2>
safe_segment_barycentric_coordinates(const Point<3>&, const Segment<3>&);
template QUARN_GEOMETRY_API std::array<double, 3>
safe_triangle_barycentric_coordinates(const Point<2>&, const Triangle<2>&);
template QUARN_GEOMETRY_API std::array<double, 3>
safe_triangle_barycentric_coordinates(const Point<3>&, const Triangle<3>&);
} // namespace quarn
