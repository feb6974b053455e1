/*
 * Finds the closest point of a triangle to a query through its Voronoi regions. Each corner and
 * edge region is tested with dot products of the two edges from a against the vectors to the
 * query. A query in none of those regions projects into the interior through barycentric weights.
 * Triangles too thin for those divisions go to closest_on_edges, which keeps the nearest of three
 * segment projections, and the distance is measured to the point found.
 */
#include <quarn/geometry/triangle_distance.h>

#include <algorithm>

#include <quarn/geometry/distance.h>
#include <quarn/geometry/vector.h>

namespace {
using quarn::index_t;
using quarn::Point;
using quarn::Segment;
using quarn::Triangle;
using quarn::Vector;

// The closest of the projections on the three edges.
template <index_t dimension>
Point<dimension> closest_on_edges(const Point<dimension>& point,
                                  const Triangle<dimension>& triangle) {
    const auto& v = triangle.vertices;
    auto best = quarn::point_segment_projection(point, Segment{v[0], v[1]});
    auto best_squared = Vector<dimension>{point, best}.length2();
    for (const auto& [from, to] : {std::pair{1, 2}, std::pair{2, 0}}) {
        const auto candidate =
            quarn::point_segment_projection(point, Segment{v[from], v[to]});
        const auto squared = Vector<dimension>{point, candidate}.length2();
        // The comparison is strict, so on a tie the edge tried first keeps its point.
        if (squared < best_squared) {
            best = candidate;
            best_squared = squared;
        }
    }
    return best;
}
} // namespace

namespace quarn {
template <index_t dimension>
Point<dimension>
point_triangle_projection(const Point<dimension>& point,
                          const Triangle<dimension>& triangle) {
    const auto& [a, b, c] = triangle.vertices;
    const Vector<dimension> ab{a, b};
    const Vector<dimension> ac{a, c};
    // (Twice the area)^2 against the longest edge: the same degeneracy
    // rule as the barycentric coordinates. Past it, every division below
    // is by a positive number.
    const auto d00 = ab.length2();
    const auto d11 = ac.length2();
    const auto d01 = ab.dot(ac);
    const auto longest =
        std::max({d00, d11, Vector<dimension>{b, c}.length2()});
    // d00 d11 - d01^2 is the squared norm of ab x ac, twice the area squared, so the test asks
    // that the height over the longest edge exceed GLOBAL_EPSILON. The negated form also sends NaN
    // to the edges.
    if (!(d00 * d11 - d01 * d01 > GLOBAL_EPSILON * GLOBAL_EPSILON * longest)) {
        return closest_on_edges(point, triangle);
    }
    // Voronoi regions of the corners, then of the edges, then the inside.
    const Vector<dimension> ap{a, point};
    const auto d1 = ab.dot(ap);
    const auto d2 = ac.dot(ap);
    if (d1 <= 0 && d2 <= 0) {
        return a;
    }
    const Vector<dimension> bp{b, point};
    const auto d3 = ab.dot(bp);
    const auto d4 = ac.dot(bp);
    if (d3 >= 0 && d4 <= d3) {
        return b;
    }
    const auto vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) {
        // Example with a = (0,0,0), b = (4,0,0), c = (0,4,0) and query (2,-3,0): d1 = 8, d3 = -8
        // and vc = -192, so the fraction is 8 / 16 and the point is (2,0,0).
        return a + ab * (d1 / (d1 - d3));
    }
    const Vector<dimension> cp{c, point};
    const auto d5 = ab.dot(cp);
    const auto d6 = ac.dot(cp);
    if (d6 >= 0 && d5 <= d6) {
        return c;
    }
    const auto vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) {
        return a + ac * (d2 / (d2 - d6));
    }
    const auto va = d3 * d6 - d5 * d4;
    if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0) {
        // For query (3,3,0) on the same triangle, va = -128 and d4 - d3 = d5 - d6 = 16, so the
        // point is halfway along bc, at (2,2,0).
        return b +
               Vector<dimension>{b, c} * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    }
    const auto sum = va + vb + vc;
    // The weights of a, b and c are va, vb and vc over their sum. For query (1,1,3) these are 128,
    // 64 and 64 out of 256, giving (1,1,0).
    return a + ab * (vb / sum) + ac * (vc / sum);
}

template <index_t dimension>
double point_triangle_distance(const Point<dimension>& point,
                               const Triangle<dimension>& triangle) {
    return point_point_distance(point,
                                point_triangle_projection(point, triangle));
}

template QUARN_GEOMETRY_API Point<2>
point_triangle_projection(const Point<2>&, const Triangle<2>&);
template QUARN_GEOMETRY_API Point<3>
point_triangle_projection(const Point<3>&, const Triangle<3>&);
template QUARN_GEOMETRY_API double point_triangle_distance(const Point<2>&,
                                                           const Triangle<2>&);
template QUARN_GEOMETRY_API double point_triangle_distance(const Point<3>&,
                                                           const Triangle<3>&);
} // namespace quarn
