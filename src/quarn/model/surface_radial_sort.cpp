/*
 * Orders the surface sheets around a BRep line. A sheet is a polygon of an incident or embedding
 * surface that has an edge matching the line's first non-degenerate edge. Each sheet gets an angle
 * in a frame built around that edge's direction, plus a flag for which face looks towards
 * increasing angles. Sheets are sorted by angle, then surface rank, then polygon, and stored in
 * SortedSurfaces as pairs of sided faces. next() then goes from one face to the facing side of the
 * neighbouring sheet.
 */
#include <quarn/model/surface_radial_sort.h>

#include <algorithm>
#include <cmath>
#include <tuple>

#include <quarn/basic/concat.h>
#include <quarn/basic/openquarn_exception.h>
#include <quarn/geometry/mensuration.h>
#include <quarn/geometry/vector.h>
#include <quarn/model/brep.h>
#include <quarn/model/component_mesh_elements.h>
#include <quarn/model/mesh_unique_vertices.h>

namespace {
using quarn::index_t;
using quarn::Point;
using quarn::Vector;

struct Sheet {
    double angle;
    // Position of the surface in the list gathered from the relations.
    index_t rank;
    quarn::uuid surface;
    index_t polygon;
    // The face whose side looks towards increasing angles.
    bool increasing_side;
};

// Returns a unit vector orthogonal to the unit vector `direction`.
Vector<3> orthogonal(const Vector<3>& direction) {
    // Picks the axis where `direction` has its smallest absolute component, so the unit vector on
    // that axis is far from parallel and its projection cannot vanish. For example, (0.6, 0.8, 0)
    // picks axis 2, and (0, 0, 1) is already orthogonal.
    index_t axis = 0;
    for (index_t a = 1; a < 3; ++a) {
        if (std::fabs(direction.value(a)) < std::fabs(direction.value(axis))) {
            axis = a;
        }
    }
    Vector<3> unit;
    unit.set_value(axis, 1.);
    // Removes the part of `unit` along `direction` and rescales what remains to length 1.
    return (unit - direction * direction.dot(unit)).normalize();
}
} // namespace

namespace quarn {
std::vector<index_t> SortedSurfaces::find(const SidedSurface& face) const {
    std::vector<index_t> positions;
    // Every matching position is returned, since one surface side appears once per polygon around
    // the line; the result is empty if the face is absent.
    for (index_t p = 0; p < faces_.size(); ++p) {
        if (faces_[p].id == face.id && faces_[p].side == face.side) {
            positions.push_back(p);
        }
    }
    return positions;
}

index_t SortedSurfaces::next(index_t position) const {
    // Each sheet owns two positions: an even one for its decreasing face and an odd one for its
    // increasing face. The range check throws before nb_sheets is used as a modulus, so an empty
    // sort never divides by zero. For 3 sheets: next(1) = 2, next(5) = 0, next(0) = 5, next(2) =
    // 1.
    const auto nb_sheets = nb_positions() / 2;
    if (position >= nb_positions()) {
        throw OpenQuarnModelException(
            {}, ExceptionKind::INVALID_INPUT,
            concat("[SortedSurfaces::next] Position ", position,
                   " out of range, number of positions: ", nb_positions()));
    }
    const auto sheet = position / 2;
    if (position % 2 == 1) {
        return 2 * ((sheet + 1) % nb_sheets);
    }
    return 2 * ((sheet + nb_sheets - 1) % nb_sheets) + 1;
}

void SortedSurfaces::add_sheet(const SidedSurface& decreasing_face,
                               const SidedSurface& increasing_face) {
    // Order matters: next() assumes the decreasing face is at the even position.
    faces_.push_back(decreasing_face);
    faces_.push_back(increasing_face);
}

SortedSurfaces surface_radial_sort(const BRep& brep, const Line<3>& line) {
    const auto& line_mesh = line.mesh();
    if (line_mesh.nb_edges() == 0) {
        throw OpenQuarnModelException(
            {}, ExceptionKind::INVALID_INPUT,
            concat("[surface_radial_sort] Line ", line.id(), " has no edge"));
    }
    // The sheets are sorted around the first edge that has a direction: a
    // line may start with a collapsed edge and still run between surfaces.
    index_t edge = 0;
    while (edge < line_mesh.nb_edges() && line_mesh.is_edge_degenerated(edge)) {
        ++edge;
    }
    if (edge == line_mesh.nb_edges()) {
        throw OpenQuarnModelException(
            line_mesh.point(line_mesh.edge_vertices(0)[0]),
            ExceptionKind::INVALID_INPUT,
            concat("[surface_radial_sort] Every edge of Line ", line.id(),
                   " is degenerate"));
    }
    const auto& ends = line_mesh.edge_vertices(edge);
    const auto& origin = line_mesh.point(ends[0]);
    // The largest absolute coordinate of the origin sets the scale for the negligible-length test
    // below.
    double magnitude = 0.;
    for (index_t axis = 0; axis < 3; ++axis) {
        magnitude = std::max(magnitude, std::fabs(origin.value(axis)));
    }
    const auto direction =
        Vector<3>{origin, line_mesh.point(ends[1])}.normalize();
    const auto first_axis = orthogonal(direction);
    const auto second_axis = cross(direction, first_axis);
    // The unique vertices of the chosen edge are used to find the matching polygon edges on each
    // surface.
    const auto unique_vertices = edge_unique_vertices(brep, line, edge);

    std::vector<const Surface<3>*> surfaces;
    // Incident surfaces come first, then embedding surfaces not already listed. rank is the index
    // in this list, and it breaks ties in the sort.
    for (const auto& surface : brep.incidences(line)) {
        surfaces.push_back(&surface);
    }
    for (const auto& surface : brep.embedding_surfaces(line)) {
        if (std::find(surfaces.begin(), surfaces.end(), &surface) ==
            surfaces.end()) {
            surfaces.push_back(&surface);
        }
    }
    std::vector<Sheet> sheets;
    for (index_t rank = 0; rank < surfaces.size(); ++rank) {
        const auto* surface = surfaces[rank];
        const auto& mesh = surface->mesh();
        for (const auto& edge : detail::surface_component_mesh_edges(
                 brep, unique_vertices, *surface)) {
            const auto polygon = edge.polygon_id;
            const auto normal = mesh.polygon_normal(polygon);
            // Polygons without a normal are skipped.
            if (!normal) {
                continue;
            }
            // The sheet leaves the line towards its farthest vertex.
            Vector<3> away;
            for (const auto vertex : mesh.polygon_vertices(polygon)) {
                Vector<3> offset{origin, mesh.point(vertex)};
                offset = offset - direction * offset.dot(direction);
                if (offset.length2() > away.length2()) {
                    away = offset;
                }
            }
            if (is_negligible_length(away.length(), magnitude)) {
                continue;
            }
            // direction × away points towards increasing angles, because second_axis = direction ×
            // first_axis. For away along first_axis (angle 0), turning is second_axis (angle
            // pi/2). The flag is false when the normal points that way, and true otherwise.
            const auto turning = cross(direction, away);
            sheets.push_back(
                {std::atan2(away.dot(second_axis), away.dot(first_axis)), rank,
                 surface->id(), polygon, !(normal->dot(turning) > 0)});
        }
    }
    // Equal angles are ordered by rank, then polygon, so the result does not depend on sort
    // stability.
    std::sort(sheets.begin(), sheets.end(), [](const Sheet& a, const Sheet& b) {
        return std::tie(a.angle, a.rank, a.polygon) <
               std::tie(b.angle, b.rank, b.polygon);
    });
    SortedSurfaces sorted;
    for (const auto& sheet : sheets) {
        // The two faces of a sheet take opposite side flags and share its polygon.
        SidedSurface decreasing{sheet.surface, !sheet.increasing_side};
        SidedSurface increasing{sheet.surface, sheet.increasing_side};
        decreasing.polygon = sheet.polygon;
        increasing.polygon = sheet.polygon;
        sorted.add_sheet(decreasing, increasing);
    }
    return sorted;
}
} // namespace quarn
