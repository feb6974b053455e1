#include <quarn/geometry/intersection.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include <quarn/basic/concat.h>
#include <quarn/basic/openquarn_exception.h>
#include <quarn/geometry/distance.h>
#include <quarn/geometry/triangle_distance.h>
#include <quarn/geometry/vector.h>

namespace {
using quarn::GLOBAL_EPSILON;
using quarn::index_t;
using quarn::IntersectionType;
using quarn::Point;
using quarn::Segment;
using quarn::Triangle;
using quarn::TriangleIntersection;
using quarn::Vector;

// Relative rounding error of one double operation.
constexpr double ROUNDING = std::numeric_limits<double>::epsilon();

void check_finite(const Point<3>& point, const char* operation,
                  const char* what) {
    if (!point.is_finite()) {
        throw quarn::OpenQuarnGeometryException(
            point, quarn::ExceptionKind::INVALID_INPUT,
            quarn::concat("[", operation, "] ", what,
                          " has a coordinate that is not finite: ", point));
    }
}

void check_triangle(const Triangle<3>& triangle, const char* operation) {
    for (const auto& corner : triangle.vertices) {
        check_finite(corner, operation, "Triangle corner");
    }
}

// Smallest distance between two segments. The closed form picks the
// closest pair for crossing directions; for (nearly) parallel segments it
// may pick a farther pair, but then an end realises the minimum, so the
// ends' distances are taken too.
double segment_segment_distance(const Segment<3>& first,
                                const Segment<3>& second) {
    const auto& [p1, q1] = first.vertices;
    const auto& [p2, q2] = second.vertices;
    const Vector<3> d1{p1, q1};
    const Vector<3> d2{p2, q2};
    const Vector<3> r{p2, p1};
    const auto a = d1.length2();
    const auto e = d2.length2();
    const auto f = d2.dot(r);
    double s = 0;
    double t = 0;
    if (a > 0 && e > 0) {
        const auto b = d1.dot(d2);
        const auto c = d1.dot(r);
        const auto denominator = a * e - b * b;
        s = denominator > 0 ? std::clamp((b * f - c * e) / denominator, 0., 1.)
                            : 0.;
        t = (b * s + f) / e;
        if (t < 0) {
            t = 0;
            s = std::clamp(-c / a, 0., 1.);
        } else if (t > 1) {
            t = 1;
            s = std::clamp((b - c) / a, 0., 1.);
        }
    } else if (e > 0) {
        t = std::clamp(f / e, 0., 1.);
    } else if (a > 0) {
        s = std::clamp(-d1.dot(r) / a, 0., 1.);
    }
    auto result = quarn::point_point_distance(p1 + d1 * s, p2 + d2 * t);
    for (const auto& end : first.vertices) {
        result = std::min(result, quarn::point_segment_distance(end, second));
    }
    for (const auto& end : second.vertices) {
        result = std::min(result, quarn::point_segment_distance(end, first));
    }
    return result;
}

// Tells whether the segment comes within GLOBAL_EPSILON of an edge of the
// triangle.
bool is_near_edges(const Segment<3>& segment, const Triangle<3>& triangle) {
    const auto& v = triangle.vertices;
    for (int edge = 0; edge < 3; ++edge) {
        if (segment_segment_distance(segment,
                                     Segment<3>{v[edge], v[(edge + 1) % 3]}) <=
            GLOBAL_EPSILON) {
            return true;
        }
    }
    return false;
}

// det[from - origin, to - origin, direction], computed from the
// lexicographically smaller corner of the edge and negated when the edge
// runs the other way: both triangles of a shared edge get exactly
// opposite values.
double edge_side(const Point<3>& origin, const Vector<3>& direction,
                 const Point<3>& from, const Point<3>& to) {
    const bool swapped = to < from;
    const auto& low = swapped ? to : from;
    const auto& high = swapped ? from : to;
    const auto value =
        cross(Vector<3>{origin, low}, Vector<3>{low, high}).dot(direction);
    return swapped ? -value : value;
}

// Classifies the segment against the triangle, cheapest cases first: the
// segment wholly on one side of the plane's epsilon band, then a clean
// crossing, and only near the band or the edges exact distances.
TriangleIntersection classify(const Segment<3>& segment,
                              const Triangle<3>& triangle) {
    const TriangleIntersection NONE{IntersectionType::none, {}};
    const TriangleIntersection DEGENERATE{IntersectionType::degenerate, {}};
    const auto& [p, q] = segment.vertices;
    const auto& v = triangle.vertices;
    const std::array<Vector<3>, 3> edges{
        Vector<3>{v[0], v[1]}, Vector<3>{v[1], v[2]}, Vector<3>{v[2], v[0]}};
    const std::array<double, 3> squared_lengths{
        edges[0].length2(), edges[1].length2(), edges[2].length2()};
    const auto normal = cross(edges[0], Vector<3>{v[0], v[2]});
    const auto normal_length = normal.length();
    const auto longest = std::sqrt(
        *std::max_element(squared_lengths.begin(), squared_lengths.end()));
    // A triangle of height below epsilon has no reliable plane: it is
    // within epsilon of its edges, so they decide.
    if (!(normal_length > GLOBAL_EPSILON * longest)) {
        return is_near_edges(segment, triangle) ? DEGENERATE : NONE;
    }
    const auto unit_normal = normal / normal_length;
    const auto height_p = Vector<3>{v[0], p}.dot(unit_normal);
    const auto height_q = Vector<3>{v[0], q}.dot(unit_normal);
    if ((height_p > GLOBAL_EPSILON && height_q > GLOBAL_EPSILON) ||
        (height_p < -GLOBAL_EPSILON && height_q < -GLOBAL_EPSILON)) {
        return NONE;
    }
    const Vector<3> direction{p, q};
    if (std::fabs(height_p) <= GLOBAL_EPSILON ||
        std::fabs(height_q) <= GLOBAL_EPSILON) {
        // An end lies in the epsilon band around the plane: measure the
        // distance between the segment and the triangle exactly.
        if (point_triangle_distance(p, triangle) <= GLOBAL_EPSILON ||
            point_triangle_distance(q, triangle) <= GLOBAL_EPSILON ||
            is_near_edges(segment, triangle)) {
            return DEGENERATE;
        }
        if ((height_p < 0) != (height_q < 0) && height_p != height_q) {
            const auto crossing =
                p + direction * (height_p / (height_p - height_q));
            if (point_triangle_distance(crossing, triangle) <= GLOBAL_EPSILON) {
                return DEGENERATE;
            }
        }
        return NONE;
    }

    // The ends are on either side, out of the band: the line meets the
    // plane once, at x. The distance from x to the line of edge e,
    // positive inside, is side_e |n| / ((u.n) |e|) (u = q - p); its
    // rounding error is about 4 ulp |corner - p| / cos(u, n).
    const auto cosine =
        std::fabs(direction.dot(unit_normal)) / direction.length();
    double far_corner = 0;
    for (const auto& corner : v) {
        far_corner = std::max(far_corner, Vector<3>{p, corner}.length2());
    }
    if (16. * ROUNDING * std::sqrt(far_corner) > GLOBAL_EPSILON * cosine) {
        return DEGENERATE;
    }
    const auto along_normal = direction.dot(normal);
    double outside = -std::numeric_limits<double>::infinity();
    for (int edge = 0; edge < 3; ++edge) {
        const auto side = edge_side(p, direction, v[edge], v[(edge + 1) % 3]);
        const auto distance = side * normal_length /
                              (along_normal * std::sqrt(squared_lengths[edge]));
        outside = std::max(outside, -distance);
    }
    if (outside < -GLOBAL_EPSILON) {
        return {IntersectionType::proper,
                p + direction * (height_p / (height_p - height_q))};
    }
    if (outside <= GLOBAL_EPSILON) {
        return DEGENERATE;
    }
    // x is outside by `outside`: every point of the line is at least
    // outside * cosine from the triangle.
    if (outside * cosine > GLOBAL_EPSILON) {
        return NONE;
    }
    return is_near_edges(segment, triangle) ? DEGENERATE : NONE;
}
} // namespace

namespace quarn {
TriangleIntersection
segment_triangle_intersection(const Segment<3>& segment,
                              const Triangle<3>& triangle) {
    constexpr auto operation = "segment_triangle_intersection";
    check_finite(segment.vertices[0], operation, "Segment start");
    check_finite(segment.vertices[1], operation, "Segment end");
    check_triangle(triangle, operation);
    return classify(segment, triangle);
}

TriangleIntersection ray_triangle_intersection(const Ray<3>& ray,
                                               const Triangle<3>& triangle) {
    constexpr auto operation = "ray_triangle_intersection";
    check_finite(ray.origin, operation, "Ray origin");
    check_finite(ray.direction, operation, "Ray direction");
    check_triangle(triangle, operation);
    // Scaled by its largest component first, so that neither a tiny nor a
    // huge direction under- or overflows.
    double largest = 0;
    for (index_t axis = 0; axis < 3; ++axis) {
        largest = std::max(largest, std::fabs(ray.direction.value(axis)));
    }
    if (largest == 0) {
        throw OpenQuarnGeometryException(
            ray.origin, ExceptionKind::INVALID_INPUT,
            concat("[", operation, "] Ray direction is zero, origin ",
                   ray.origin));
    }
    const Vector<3> scaled{{ray.direction.value(0) / largest,
                            ray.direction.value(1) / largest,
                            ray.direction.value(2) / largest}};
    // Past this length the ray is farther from every point of the
    // triangle than the triangle's reach from the origin, plus a margin:
    // the segment up to there decides.
    const auto& v = triangle.vertices;
    const auto reach = Vector<3>{ray.origin, v[0]}.length() +
                       Vector<3>{v[0], v[1]}.length() +
                       Vector<3>{v[0], v[2]}.length();
    const auto length = 2. * reach + 1.;
    const Segment<3> segment{ray.origin,
                             ray.origin + scaled * (length / scaled.length())};
    return classify(segment, triangle);
}
} // namespace quarn
