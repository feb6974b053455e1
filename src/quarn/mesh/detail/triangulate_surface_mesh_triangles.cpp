/*
 * Cuts every polygon of a 2D or 3D surface mesh into triangles and records how those triangles
 * connect. The constructor cuts each polygon in turn: a triangle is kept as it is, a strictly
 * convex polygon becomes a fan, and any other polygon is ear-clipped on its plane coordinates. It
 * stores the triangle corners and source polygons, maps each polygon edge to the triangle edge
 * lying on it, and pairs the triangle edges along each diagonal. It then resolves each recorded
 * polygon adjacency to the triangle across it. create_triangles makes the triangles polygons of a
 * builder; set_adjacencies then needs the index the first of them received.
 */
#include <quarn/mesh/detail/triangulate_surface_mesh_triangles.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <tuple>

#include <absl/container/inlined_vector.h>

#include <quarn/basic/concat.h>
#include <quarn/basic/openquarn_exception.h>
#include <quarn/geometry/vector.h>
#include <quarn/mesh/surface_mesh.h>
#include <quarn/mesh/surface_mesh_builder.h>

namespace {
using quarn::index_t;
using quarn::local_index_t;
using Corner = std::array<double, 2>;
using LocalTriangle = std::array<local_index_t, 3>;
using LocalTriangles = absl::InlinedVector<LocalTriangle, 2>;

// Twice the signed area of (a, b, c): positive when it turns left.
double turn(const Corner& a, const Corner& b, const Corner& c) {
    // Z component of (b - a) × (c - a); for example a = (0, 0), b = (1, 0), c = (0, 1) gives 1 * 1
    // - 0 * 0 = 1, a left turn.
    return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
}

// Tells whether `p` lies in the counter-clockwise triangle (a, b, c) or on
// its boundary.
bool touches(const Corner& a, const Corner& b, const Corner& c,
             const Corner& p) {
    // Each test is >= 0, so a point on an edge or on a corner counts as touching, and such a point
    // blocks an ear.
    return turn(a, b, p) >= 0 && turn(b, c, p) >= 0 && turn(c, a, p) >= 0;
}

// Returns the corners of a non-degenerate polygon in its plane, turning
// counter-clockwise: in space, coordinates along two axes of the plane
// normal to its Newell normal, so that the right-hand orientation becomes
// counter-clockwise; in the plane, the points, mirrored when clockwise.
// Coordinates are taken from the first corner, for precision.
template <index_t dimension>
std::optional<std::vector<Corner>>
plane_corners(const quarn::SurfaceMesh<dimension>& mesh, index_t polygon) {
    const auto vertices = mesh.polygon_vertices(polygon);
    const auto& origin = mesh.point(vertices[0]);
    std::vector<Corner> corners;
    corners.reserve(vertices.size());
    if constexpr (dimension == 3) {
        const auto normal = mesh.polygon_normal(polygon);
        if (!normal) {
            return std::nullopt;
        }
        // Picks the axis along which the normal is smallest, so that the cross product below stays
        // far from zero. With normal (0, 0, 1), no component beats x, and the result is u = (0, 1,
        // 0) and v = (-1, 0, 0).
        index_t axis = 0;
        for (index_t other = 1; other < 3; ++other) {
            if (std::fabs(normal->value(other)) <
                std::fabs(normal->value(axis))) {
                axis = other;
            }
        }
        quarn::Vector<3> unit;
        unit.set_value(axis, 1.);
        const auto u = quarn::cross(*normal, unit).normalize();
        // u × v = n (u · u) - u (u · n) points along the normal, so the (u, v) frame keeps the
        // right-hand orientation counter-clockwise.
        const auto v = quarn::cross(*normal, u);
        for (const auto vertex : vertices) {
            // Offsets are taken from the first corner, so the coordinates stay small whatever the
            // polygon's position.
            const quarn::Vector<3> offset{origin, mesh.point(vertex)};
            corners.push_back({offset.dot(u), offset.dot(v)});
        }
    } else {
        for (const auto vertex : vertices) {
            const quarn::Vector<2> offset{origin, mesh.point(vertex)};
            corners.push_back({offset.value(0), offset.value(1)});
        }
        // Shoelace sum, twice the signed area. The clockwise square (0, 0), (0, 1), (1, 1), (1, 0)
        // gives 0 - 1 - 1 + 0 = -2, so y is negated; the corner order itself is kept.
        double area = 0;
        for (std::size_t k = 0; k < corners.size(); ++k) {
            const auto& next = corners[(k + 1) % corners.size()];
            area += corners[k][0] * next[1] - corners[k][1] * next[0];
        }
        if (area < 0) {
            for (auto& corner : corners) {
                corner[1] = -corner[1];
            }
        }
    }
    return corners;
}

// Cuts a counter-clockwise polygon by ear clipping; empty when a round
// over the remaining corners finds no ear or the last triangle turns
// right.
std::optional<LocalTriangles> clip_ears(const std::vector<Corner>& corners) {
    // Local indices of the corners not yet clipped, kept in polygon order so that each ear's
    // neighbours are adjacent entries.
    std::vector<local_index_t> remaining(corners.size());
    std::iota(remaining.begin(), remaining.end(), local_index_t{0});
    LocalTriangles triangles;
    std::size_t cursor = 0;
    // Each round tries every remaining corner at most once, starting at cursor; one ear is clipped
    // per round.
    while (remaining.size() > 3) {
        const auto size = remaining.size();
        bool clipped = false;
        for (std::size_t tried = 0; tried < size;
             ++tried, cursor = (cursor + 1) % size) {
            const auto previous = remaining[(cursor + size - 1) % size];
            const auto current = remaining[cursor];
            const auto next = remaining[(cursor + 1) % size];
            const auto& a = corners[previous];
            const auto& b = corners[current];
            const auto& c = corners[next];
            // A reflex or collinear corner cannot be an ear.
            if (turn(a, b, c) <= 0) {
                continue;
            }
            // Only the corners still remaining are tested. A corner with the same coordinates as
            // one of the ear's corners lies on the ear, so it blocks it.
            const auto blocks = [&](local_index_t other) {
                return other != previous && other != current && other != next &&
                       touches(a, b, c, corners[other]);
            };
            if (std::any_of(remaining.begin(), remaining.end(), blocks)) {
                continue;
            }
            // Taking the three corners in remaining order keeps the polygon's orientation in the
            // ear.
            triangles.push_back({previous, current, next});
            remaining.erase(remaining.begin() +
                            static_cast<std::ptrdiff_t>(cursor));
            // Moves cursor to the ear's previous corner, whose angle has just changed. With size 5
            // and cursor 0, the previous corner sat at 4 and is now at 3 = (0 + 3) % 4; with
            // cursor 2, it stays at 1 = (2 + 3) % 4.
            cursor = (cursor + size - 2) % (size - 1);
            clipped = true;
            break;
        }
        // A full round without an ear fails the whole polygon.
        if (!clipped) {
            return std::nullopt;
        }
    }
    // Ears all turn left; a last triangle turning right shows a polygon
    // crossing itself.
    if (turn(corners[remaining[0]], corners[remaining[1]],
             corners[remaining[2]]) <= 0) {
        return std::nullopt;
    }
    triangles.push_back({remaining[0], remaining[1], remaining[2]});
    return triangles;
}

// Returns the triangles of `polygon` in local vertices; empty when it
// cannot be cut.
template <index_t dimension>
std::optional<LocalTriangles>
cut_polygon(const quarn::SurfaceMesh<dimension>& mesh, index_t polygon) {
    const auto size = mesh.nb_polygon_vertices(polygon);
    // Triangles are returned before the degeneracy check, so a triangle that repeats a vertex
    // still passes.
    if (size == 3) {
        return LocalTriangles{{0, 1, 2}};
    }
    if (mesh.is_polygon_degenerated(polygon)) {
        return std::nullopt;
    }
    const auto corners = plane_corners(mesh, polygon);
    if (!corners) {
        return std::nullopt;
    }
    // Strict convexity: a single collinear corner (turn 0) sends the polygon to ear clipping
    // instead of the fan.
    bool convex = true;
    for (index_t k = 0; k < size && convex; ++k) {
        convex = turn((*corners)[(k + size - 1) % size], (*corners)[k],
                      (*corners)[(k + 1) % size]) > 0;
    }
    if (!convex) {
        return clip_ears(*corners);
    }
    LocalTriangles fan;
    // Gives size - 2 triangles; a pentagon gives (0, 1, 2), (0, 2, 3) and (0, 3, 4).
    for (index_t k = 1; k + 1 < size; ++k) {
        fan.push_back({0, static_cast<local_index_t>(k),
                       static_cast<local_index_t>(k + 1)});
    }
    return fan;
}
} // namespace

namespace quarn {
namespace detail {
template <index_t dimension>
SurfaceMeshTriangles<dimension>::SurfaceMeshTriangles(
    const SurfaceMesh<dimension>& mesh, const char* operation)
    : mesh_(mesh) {
    const auto nb_polygons = mesh.nb_polygons();
    // Sized so that the first triangle of polygon p lands at index p; the extra triangles are
    // appended after these entries.
    triangles_.resize(nb_polygons);
    // The first nb_polygons entries are filled by the iota below, and extras push their sources
    // after them, in the same order as their triangles.
    sources_.resize(nb_polygons);
    // Prefix sums of edge counts. A triangle followed by a quad gives {0, 3, 7}, so edge 2 of
    // polygon 1 has entry 5.
    first_edge_.reserve(nb_polygons + 1);
    first_edge_.push_back(0);
    for (index_t polygon = 0; polygon < nb_polygons; ++polygon) {
        first_edge_.push_back(first_edge_.back() +
                              mesh.nb_polygon_edges(polygon));
    }
    edge_triangles_.resize(first_edge_.back());
    // Extra triangles are numbered after all polygons, in polygon order.
    std::vector<std::array<index_t, 3>> extras;
    // Diagonals of the current polygon: sorted local ends, triangle edge.
    std::vector<std::tuple<local_index_t, local_index_t, PolygonEdge>> sides;
    for (index_t polygon = 0; polygon < nb_polygons; ++polygon) {
        const auto cut = cut_polygon(mesh, polygon);
        if (!cut) {
            // Returns at once, so later polygons and the whole adjacency pass are skipped.
            failed_polygon_ = polygon;
            return;
        }
        const auto vertices = mesh.polygon_vertices(polygon);
        const auto size = static_cast<index_t>(vertices.size());
        sides.clear();
        for (std::size_t k = 0; k < cut->size(); ++k) {
            const auto& local = (*cut)[k];
            // With 2 polygons where polygon 0 is a pentagon, polygon 0 gets triangles 0, 2 and 3,
            // and polygon 1's first triangle is 1.
            const auto triangle =
                k == 0 ? polygon
                       : nb_polygons + static_cast<index_t>(extras.size());
            const std::array<index_t, 3> corners{
                vertices[local[0]], vertices[local[1]], vertices[local[2]]};
            if (k == 0) {
                triangles_[polygon] = corners;
            } else {
                extras.push_back(corners);
                sources_.push_back(polygon);
            }
            for (local_index_t f = 0; f < 3; ++f) {
                const auto from = local[f];
                const auto to = local[(f + 1) % 3];
                const PolygonEdge side{triangle, f};
                // Triangles run their corners in polygon order, so a polygon edge always appears
                // forward. For example, side 3 → 0 of a quad is local edge 3, because (3 + 1) % 4
                // = 0. Every other side is a diagonal, keyed by its sorted ends because its two
                // triangles run it in opposite directions.
                if (to == (from + 1) % size) {
                    edge_triangles_[first_edge_[polygon] + from] = side;
                } else {
                    sides.emplace_back(std::min(from, to), std::max(from, to),
                                       side);
                }
            }
        }
        // Each diagonal borders exactly two triangles of the polygon.
        std::sort(sides.begin(), sides.end(), [](const auto& a, const auto& b) {
            return std::tie(std::get<0>(a), std::get<1>(a)) <
                   std::tie(std::get<0>(b), std::get<1>(b));
        });
        // An n-gon cut this way has n - 3 diagonals. Sorting puts the two sides of each diagonal
        // next to each other, so they are taken two at a time; a pentagon gives four entries and
        // two pairs.
        for (std::size_t k = 0; k + 1 < sides.size(); k += 2) {
            diagonals_.emplace_back(std::get<2>(sides[k]),
                                    std::get<2>(sides[k + 1]));
        }
    }
    // Appended in the order their numbers were handed out at the triangle numbering above.
    triangles_.insert(triangles_.end(), extras.begin(), extras.end());
    std::iota(sources_.begin(), sources_.begin() + nb_polygons, index_t{0});

    adjacent_triangles_.assign(first_edge_.back(), NO_ID);
    for (index_t polygon = 0; polygon < nb_polygons; ++polygon) {
        const auto nb_edges = first_edge_[polygon + 1] - first_edge_[polygon];
        for (index_t e = 0; e < nb_edges; ++e) {
            const PolygonEdge edge{polygon, static_cast<local_index_t>(e)};
            const auto across = mesh.polygon_adjacent_edge(edge);
            // Border edges keep NO_ID.
            if (!across) {
                continue;
            }
            const auto ends = mesh.polygon_edge_vertices(edge);
            const auto other = mesh.polygon_edge_vertices(*across);
            // The edge across may run the same way or the opposite way; any other pair of ends is
            // rejected.
            if (ends != other && (ends[0] != other[1] || ends[1] != other[0])) {
                throw OpenQuarnMeshException(
                    {}, ExceptionKind::INVALID_INPUT,
                    concat("[", operation, "] Edge ", e, " of polygon ",
                           polygon, " (vertices ", ends[0], " ", ends[1],
                           ") is recorded adjacent to edge ",
                           static_cast<int>(across->edge_id), " of polygon ",
                           across->polygon_id, " (vertices ", other[0], " ",
                           other[1], ")"));
            }
            // Stores the triangle index without an offset; set_adjacencies adds `first`.
            adjacent_triangles_[first_edge_[polygon] + e] =
                edge_triangles_[first_edge_[across->polygon_id] +
                                across->edge_id]
                    .polygon_id;
        }
    }
}

template <index_t dimension>
void SurfaceMeshTriangles<dimension>::create_triangles(
    SurfaceMeshBuilder<dimension>& builder) const {
    // Appending in stored order makes triangle t the builder polygon `first` + t.
    for (const auto& triangle : triangles_) {
        builder.create_polygon(triangle);
    }
}

template <index_t dimension>
void SurfaceMeshTriangles<dimension>::set_adjacencies(
    SurfaceMeshBuilder<dimension>& builder, index_t first) const {
    // Each slot sets only its own side. The triangle across gets its side from that edge's own
    // slot when the mesh records the adjacency from there too.
    for (std::size_t slot = 0; slot < adjacent_triangles_.size(); ++slot) {
        const auto adjacent = adjacent_triangles_[slot];
        if (adjacent == NO_ID) {
            continue;
        }
        const auto& side = edge_triangles_[slot];
        builder.set_polygon_adjacent({first + side.polygon_id, side.edge_id},
                                     first + adjacent);
    }
    // Each diagonal is listed once, so both of its sides are set here.
    for (const auto& diagonal : diagonals_) {
        const auto& one = diagonal.first;
        const auto& other = diagonal.second;
        builder.set_polygon_adjacent({first + one.polygon_id, one.edge_id},
                                     first + other.polygon_id);
        builder.set_polygon_adjacent({first + other.polygon_id, other.edge_id},
                                     first + one.polygon_id);
    }
}

// Explicit instantiations for the two dimensions; the template member definitions are compiled
// only in this file.
template class SurfaceMeshTriangles<2>;
template class SurfaceMeshTriangles<3>;
} // namespace detail
} // namespace quarn
