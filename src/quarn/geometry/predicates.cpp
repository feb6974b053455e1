#include <quarn/geometry/predicates.h>

#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include <quarn/geometry/bounding_box.h>

// Shewchuk's method: a determinant is first evaluated in double precision
// with a bound on its rounding error; when the value is within the bound
// its sign is decided in exact arithmetic on expansions (sums of doubles
// of increasing magnitude that do not overlap, whose sign is the sign of
// the last nonzero term). Written here rather than taken from CGAL: the
// two predicates need a hundred lines, and the filtered kernels of Debian's
// libcgal-dev are header-only templates that would weigh on every build.
namespace {
using quarn::Sign;
using Expansion = std::vector<double>;

constexpr double EPSILON = 0x1p-53;
// Error bounds of the double evaluations, from Shewchuk.
constexpr double ORIENT2D_BOUND = (3. + 16. * EPSILON) * EPSILON;
constexpr double ORIENT3D_BOUND = (7. + 56. * EPSILON) * EPSILON;

// x + y == a + b exactly, x the rounded sum.
void two_sum(double a, double b, double& x, double& y) {
    x = a + b;
    const auto b_virtual = x - a;
    const auto a_virtual = x - b_virtual;
    y = (a - a_virtual) + (b - b_virtual);
}

// x + y == a - b exactly.
void two_diff(double a, double b, double& x, double& y) {
    x = a - b;
    const auto b_virtual = a - x;
    const auto a_virtual = x + b_virtual;
    y = (a - a_virtual) + (b_virtual - b);
}

// x + y == a * b exactly.
void two_product(double a, double b, double& x, double& y) {
    x = a * b;
    y = std::fma(a, b, -x);
}

// a - b as an expansion of two terms.
Expansion difference(double a, double b) {
    double x;
    double y;
    two_diff(a, b, x, y);
    return {y, x};
}

// e + b, zero terms dropped.
Expansion grow(const Expansion& e, double b) {
    Expansion h;
    h.reserve(e.size() + 1);
    auto q = b;
    for (const auto term : e) {
        double sum;
        double error;
        two_sum(q, term, sum, error);
        if (error != 0.) {
            h.push_back(error);
        }
        q = sum;
    }
    if (q != 0. || h.empty()) {
        h.push_back(q);
    }
    return h;
}

Expansion sum(Expansion e, const Expansion& f) {
    for (const auto term : f) {
        e = grow(e, term);
    }
    return e;
}

// e * b, zero terms dropped.
Expansion scale(const Expansion& e, double b) {
    Expansion h;
    h.reserve(2 * e.size());
    double q;
    double error;
    two_product(e[0], b, q, error);
    if (error != 0.) {
        h.push_back(error);
    }
    for (std::size_t i = 1; i < e.size(); ++i) {
        double high;
        double low;
        two_product(e[i], b, high, low);
        double partial;
        two_sum(q, low, partial, error);
        if (error != 0.) {
            h.push_back(error);
        }
        two_sum(high, partial, q, error);
        if (error != 0.) {
            h.push_back(error);
        }
    }
    if (q != 0. || h.empty()) {
        h.push_back(q);
    }
    return h;
}

Expansion product(const Expansion& e, const Expansion& f) {
    Expansion result{0.};
    for (const auto term : f) {
        result = sum(result, scale(e, term));
    }
    return result;
}

Expansion negated(Expansion e) {
    for (auto& term : e) {
        term = -term;
    }
    return e;
}

Sign sign_of(double value) {
    return value > 0. ? Sign::positive
                      : (value < 0. ? Sign::negative : Sign::zero);
}

Sign sign_of(const Expansion& e) {
    for (auto it = e.rbegin(); it != e.rend(); ++it) {
        if (*it != 0.) {
            return sign_of(*it);
        }
    }
    return Sign::zero;
}

Sign exact_orient2d(const quarn::Point<2>& a, const quarn::Point<2>& b,
                    const quarn::Point<2>& c) {
    const auto acx = difference(a.value(0), c.value(0));
    const auto bcy = difference(b.value(1), c.value(1));
    const auto acy = difference(a.value(1), c.value(1));
    const auto bcx = difference(b.value(0), c.value(0));
    return sign_of(sum(product(acx, bcy), negated(product(acy, bcx))));
}

// det[a - d, b - d, c - d], whose sign is the opposite of orient3d's.
Sign exact_lifted_orient3d(const quarn::Point<3>& a, const quarn::Point<3>& b,
                           const quarn::Point<3>& c, const quarn::Point<3>& d) {
    std::array<std::array<Expansion, 3>, 3> rows;
    const std::array<const quarn::Point<3>*, 3> points{&a, &b, &c};
    for (std::size_t r = 0; r < 3; ++r) {
        for (quarn::index_t axis = 0; axis < 3; ++axis) {
            rows[r][axis] = difference(points[r]->value(axis), d.value(axis));
        }
    }
    // Expansion along the first column.
    const auto minor = [&rows](std::size_t r1, std::size_t r2) {
        return sum(product(rows[r1][1], rows[r2][2]),
                   negated(product(rows[r1][2], rows[r2][1])));
    };
    auto det = product(rows[0][0], minor(1, 2));
    det = sum(det, negated(product(rows[1][0], minor(0, 2))));
    det = sum(det, product(rows[2][0], minor(0, 1)));
    return sign_of(det);
}

// Tells whether three points of space lie on one line: their projections
// on the three coordinate planes are all collinear.
bool are_collinear(const quarn::Point<3>& a, const quarn::Point<3>& b,
                   const quarn::Point<3>& c) {
    for (quarn::index_t axis = 0; axis < 3; ++axis) {
        const auto u = (axis + 1) % 3;
        const auto v = (axis + 2) % 3;
        const auto project = [u, v](const quarn::Point<3>& point) {
            return quarn::Point<2>{{point.value(u), point.value(v)}};
        };
        if (quarn::orient2d(project(a), project(b), project(c)) != Sign::zero) {
            return false;
        }
    }
    return true;
}

Sign opposite(Sign sign) {
    return static_cast<Sign>(-static_cast<int>(sign));
}
} // namespace

namespace quarn {
Sign orient2d(const Point<2>& a, const Point<2>& b, const Point<2>& c) {
    const auto left = (a.value(0) - c.value(0)) * (b.value(1) - c.value(1));
    const auto right = (a.value(1) - c.value(1)) * (b.value(0) - c.value(0));
    const auto det = left - right;
    const auto bound = ORIENT2D_BOUND * (std::fabs(left) + std::fabs(right));
    if (det > bound || -det > bound) {
        return sign_of(det);
    }
    return exact_orient2d(a, b, c);
}

Sign orient3d(const Point<3>& a, const Point<3>& b, const Point<3>& c,
              const Point<3>& d) {
    const auto adx = a.value(0) - d.value(0);
    const auto bdx = b.value(0) - d.value(0);
    const auto cdx = c.value(0) - d.value(0);
    const auto ady = a.value(1) - d.value(1);
    const auto bdy = b.value(1) - d.value(1);
    const auto cdy = c.value(1) - d.value(1);
    const auto adz = a.value(2) - d.value(2);
    const auto bdz = b.value(2) - d.value(2);
    const auto cdz = c.value(2) - d.value(2);
    const auto bdxcdy = bdx * cdy;
    const auto cdxbdy = cdx * bdy;
    const auto cdxady = cdx * ady;
    const auto adxcdy = adx * cdy;
    const auto adxbdy = adx * bdy;
    const auto bdxady = bdx * ady;
    const auto det = adz * (bdxcdy - cdxbdy) + bdz * (cdxady - adxcdy) +
                     cdz * (adxbdy - bdxady);
    const auto permanent =
        (std::fabs(bdxcdy) + std::fabs(cdxbdy)) * std::fabs(adz) +
        (std::fabs(cdxady) + std::fabs(adxcdy)) * std::fabs(bdz) +
        (std::fabs(adxbdy) + std::fabs(bdxady)) * std::fabs(cdz);
    const auto bound = ORIENT3D_BOUND * permanent;
    // det[a - d, b - d, c - d] = -det[b - a, c - a, d - a].
    if (det > bound || -det > bound) {
        return opposite(sign_of(det));
    }
    return opposite(exact_lifted_orient3d(a, b, c, d));
}

SegmentTriangleCrossing segment_triangle_crossing(const Segment<3>& segment,
                                                  const Triangle<3>& triangle) {
    const auto& [p, q] = segment.vertices;
    const auto& [a, b, c] = triangle.vertices;
    const auto side_p = orient3d(a, b, c, p);
    const auto side_q = orient3d(a, b, c, q);
    if (side_p != Sign::zero && side_p == side_q) {
        return SegmentTriangleCrossing::none;
    }
    if (side_p == Sign::zero && side_q == Sign::zero) {
        if (are_collinear(a, b, c)) {
            // A needle: the segment meets it only across one of its sides,
            // which needs the two to be coplanar.
            for (const auto& [x, y] :
                 {std::pair{&a, &b}, std::pair{&b, &c}, std::pair{&c, &a}}) {
                if (orient3d(p, q, *x, *y) == Sign::zero) {
                    return SegmentTriangleCrossing::degenerate;
                }
            }
            return SegmentTriangleCrossing::none;
        }
        // In the triangle's plane: only near it does it matter.
        BoundingBox<3> around_segment;
        around_segment.add_point(p);
        around_segment.add_point(q);
        BoundingBox<3> around_triangle;
        for (const auto& corner : triangle.vertices) {
            around_triangle.add_point(corner);
        }
        return around_segment.intersects(around_triangle)
                   ? SegmentTriangleCrossing::degenerate
                   : SegmentTriangleCrossing::none;
    }
    // The segment's line passes each edge on one side, seen along it.
    const std::array<Sign, 3> edges{orient3d(p, q, a, b), orient3d(p, q, b, c),
                                    orient3d(p, q, c, a)};
    bool has_positive = false;
    bool has_negative = false;
    bool has_zero = false;
    for (const auto sign : edges) {
        has_positive = has_positive || sign == Sign::positive;
        has_negative = has_negative || sign == Sign::negative;
        has_zero = has_zero || sign == Sign::zero;
    }
    if (has_positive && has_negative) {
        return SegmentTriangleCrossing::none;
    }
    if (has_zero || side_p == Sign::zero || side_q == Sign::zero) {
        return SegmentTriangleCrossing::degenerate;
    }
    return SegmentTriangleCrossing::proper;
}
} // namespace quarn
