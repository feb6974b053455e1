#include <quarn/mesh/point_inside_closed_surface.h>

#include <algorithm>
#include <array>
#include <limits>
#include <cstdint>
#include <random>

#include <quarn/basic/concat.h>
#include <quarn/basic/openquarn_exception.h>
#include <quarn/geometry/predicates.h>
#include <quarn/geometry/tolerance.h>
#include <quarn/geometry/triangle_distance.h>
#include <quarn/mesh/surface_mesh.h>

namespace {
using quarn::index_t;
using quarn::Point;
using quarn::SurfaceMesh;
using quarn::Triangle;
using quarn::Vector;

constexpr std::size_t NB_DIRECTIONS = 16;
// Votes one parity needs over the other.
constexpr index_t LEAD = 3;

// Unit directions spread over the sphere, drawn once from a fixed seed.
// The raw 64-bit draws are turned into coordinates here rather than by a
// standard distribution, whose algorithm varies between libraries: the
// table is the same everywhere.
const std::array<Vector<3>, NB_DIRECTIONS>& directions() {
    static const auto table = [] {
        std::array<Vector<3>, NB_DIRECTIONS> result;
        std::mt19937_64 random{20240229};
        const auto coordinate = [&random] {
            return static_cast<double>(random() >> 11) * 0x1p-52 - 1.;
        };
        for (auto& direction : result) {
            // Rejection in the unit ball gives uniform directions; the
            // lower bound keeps the normalisation accurate.
            Vector<3> candidate;
            do {
                candidate =
                    Vector<3>{{coordinate(), coordinate(), coordinate()}};
            } while (candidate.length2() > 1. || candidate.length2() < .01);
            direction = candidate / candidate.length();
        }
        return result;
    }();
    return table;
}

// Calls `on_triangle` on each triangle of the fan of `polygon` from its
// first vertex until it returns true; returns whether one did.
template <typename OnTriangle>
bool visit_fan(const SurfaceMesh<3>& surface, index_t polygon,
               const OnTriangle& on_triangle) {
    const auto vertices = surface.polygon_vertices(polygon);
    const auto& apex = surface.point(vertices[0]);
    for (std::size_t i = 1; i + 1 < vertices.size(); ++i) {
        if (on_triangle(Triangle<3>{apex, surface.point(vertices[i]),
                                    surface.point(vertices[i + 1])})) {
            return true;
        }
    }
    return false;
}

bool is_on_surface(const Point<3>& point, const SurfaceMesh<3>& surface,
                   const quarn::AABBTree<3>& tree, double tolerance) {
    quarn::BoundingBox<3> around;
    for (const auto shift : {-tolerance, tolerance}) {
        around.add_point(point + Point<3>{{shift, shift, shift}});
    }
    bool found = false;
    tree.visit_elements_intersecting(around, [&](index_t polygon) {
        found = visit_fan(surface, polygon, [&](const Triangle<3>& t) {
            return quarn::point_triangle_distance(point, t) <= tolerance;
        });
        return found;
    });
    return found;
}

enum class RayParity : std::uint8_t { even = 0, odd = 1, discarded = 2 };

// Counts the crossings of the ray along `segment`, which runs from the
// query point past every polygon.
RayParity cast_ray(const quarn::Segment<3>& segment,
                   const SurfaceMesh<3>& surface,
                   const quarn::AABBTree<3>& tree) {
    bool odd = false;
    bool discarded = false;
    tree.visit_elements_along_segment(segment, [&](index_t polygon) {
        discarded = visit_fan(surface, polygon, [&](const Triangle<3>& t) {
            const auto crossing = quarn::segment_triangle_crossing(segment, t);
            odd ^= crossing == quarn::SegmentTriangleCrossing::proper;
            return crossing == quarn::SegmentTriangleCrossing::degenerate;
        });
        return discarded;
    });
    if (discarded) {
        return RayParity::discarded;
    }
    return odd ? RayParity::odd : RayParity::even;
}
} // namespace

namespace quarn {
Position is_point_inside_closed_surface(const Point<3>& point,
                                        const SurfaceMesh<3>& surface,
                                        const AABBTree<3>& tree,
                                        double tolerance) {
    constexpr auto operation = "[is_point_inside_closed_surface] ";
    if (!point.is_finite()) {
        throw OpenQuarnMeshException(
            point, ExceptionKind::INVALID_INPUT,
            concat(operation,
                   "Point has a coordinate that is not finite: ", point));
    }
    if (surface.nb_polygons() == 0) {
        throw OpenQuarnMeshException(
            point, ExceptionKind::INVALID_INPUT,
            concat(operation, "The surface has no polygon, point ", point));
    }
    if (tree.nb_elements() != surface.nb_polygons()) {
        throw OpenQuarnMeshException(
            point, ExceptionKind::INVALID_INPUT,
            concat(operation, "The tree has ", tree.nb_elements(),
                   " elements for ", surface.nb_polygons(), " polygons, point ",
                   point));
    }
    if (!(tolerance > 0.)) {
        tolerance = default_tolerance(tree.bounding_box());
    }
    BoundingBox<3> reach = tree.bounding_box();
    reach.add_point(reach.min() - Point<3>{{tolerance, tolerance, tolerance}});
    reach.add_point(reach.max() + Point<3>{{tolerance, tolerance, tolerance}});
    if (!reach.contains(point)) {
        return Position::outside;
    }
    // Checked first so that every point within the tolerance of the
    // surface gets the same answer, whichever rays would have been kept.
    if (is_on_surface(point, surface, tree, tolerance)) {
        return Position::on_boundary;
    }
    // Rays are cut where they are farther than the tree's diagonal from
    // the point, hence from every polygon: the segments decide as the
    // rays would.
    const auto length = 2. * Vector<3>{reach.diagonal()}.length() + 1.;
    // Short rays meet fewer boxes: directions are tried by increasing
    // distance from the point to the side of the box they leave through.
    const auto& table = directions();
    std::array<std::pair<double, std::size_t>, NB_DIRECTIONS> order;
    for (std::size_t d = 0; d < NB_DIRECTIONS; ++d) {
        double exit = std::numeric_limits<double>::infinity();
        for (index_t axis = 0; axis < 3; ++axis) {
            const auto component = table[d].value(axis);
            const auto side = component > 0 ? reach.max().value(axis)
                                            : reach.min().value(axis);
            if (component != 0) {
                exit = std::min(exit, (side - point.value(axis)) / component);
            }
        }
        order[d] = {exit, d};
    }
    std::sort(order.begin(), order.end());
    std::array<index_t, 2> votes{0, 0};
    index_t discarded = 0;
    for (const auto& [exit, d] : order) {
        const auto parity =
            cast_ray({point, point + table[d] * length}, surface, tree);
        if (parity == RayParity::discarded) {
            ++discarded;
            continue;
        }
        const auto odd = parity == RayParity::odd;
        ++votes[odd ? 1 : 0];
        if (votes[1] >= votes[0] + LEAD) {
            return Position::inside;
        }
        if (votes[0] >= votes[1] + LEAD) {
            return Position::outside;
        }
    }
    throw OpenQuarnMeshException(
        point, ExceptionKind::INVALID_INPUT,
        concat(operation, "Cannot decide whether the point is inside: ",
               votes[1], " rays cross an odd number of times, ", votes[0],
               " an even number, ", discarded,
               " met an edge or a plane; point ", point));
}
} // namespace quarn
