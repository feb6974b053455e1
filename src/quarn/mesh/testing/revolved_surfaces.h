#pragma once

// Closed triangulated surfaces of revolution for tests: cylinders, stepped
// shafts, anything whose profile runs from the axis back to the axis.

#include <array>
#include <cmath>
#include <vector>

#include <quarn/basic/index.h>
#include <quarn/geometry/point.h>

namespace quarn {
namespace testing {
// A surface of revolution cut into faces: its points, and for each face
// the triangles over those points.
struct RevolvedSurface {
    std::vector<Point<3>> points;
    std::vector<std::vector<std::array<index_t, 3>>> faces;
};

// Turns the profile (r_k, z_k), k = 0 to m, around the z axis through
// `center` in `steps` steps. The profile starts and ends on the axis (r_0
// = r_m = 0) and its other points are off it; each is a ring of `steps`
// points, the axis ends one point each. Face k holds the triangles of
// profile segment k to k + 1: a disc fan at the ends, a band of quads cut
// in two elsewhere. Neighbouring faces share the points of their common
// ring; the triangles all turn outwards for a profile running up the
// outside.
inline RevolvedSurface
revolve(const std::vector<std::array<double, 2>>& profile, index_t steps,
        const Point<3>& center) {
    RevolvedSurface surface;
    const auto pi = std::acos(-1.);
    // First point of each profile point's ring (one point on the axis).
    std::vector<index_t> ring(profile.size());
    for (std::size_t k = 0; k < profile.size(); ++k) {
        ring[k] = static_cast<index_t>(surface.points.size());
        const auto [r, z] = profile[k];
        const auto nb = r == 0. ? 1 : steps;
        for (index_t s = 0; s < nb; ++s) {
            const auto angle = 2. * pi * s / steps;
            surface.points.push_back(
                center +
                Point<3>{{r * std::cos(angle), r * std::sin(angle), z}});
        }
    }
    for (std::size_t k = 0; k + 1 < profile.size(); ++k) {
        std::vector<std::array<index_t, 3>> face;
        const auto a = ring[k];
        const auto b = ring[k + 1];
        for (index_t s = 0; s < steps; ++s) {
            const auto next = (s + 1) % steps;
            if (profile[k][0] == 0.) {
                face.push_back({a, b + next, b + s});
            } else if (profile[k + 1][0] == 0.) {
                face.push_back({a + s, a + next, b});
            } else {
                face.push_back({a + s, b + next, b + s});
                face.push_back({a + s, a + next, b + next});
            }
        }
        surface.faces.push_back(std::move(face));
    }
    return surface;
}

// A closed cylinder of radius `radius` and height `height` standing on
// `center`: faces bottom disc, side, top disc.
inline RevolvedSurface cylinder(double radius, double height, index_t steps,
                                const Point<3>& center) {
    return revolve({{0., 0.}, {radius, 0.}, {radius, height}, {0., height}},
                   steps, center);
}

// Two coaxial cylinders stacked, the wider below: faces bottom disc, wide
// side, step ring, narrow side, top disc.
inline RevolvedSurface stepped_shaft(index_t steps, const Point<3>& center) {
    return revolve(
        {{0., 0.}, {2., 0.}, {2., 1.}, {1., 1.}, {1., 2.5}, {0., 2.5}}, steps,
        center);
}
} // namespace testing
} // namespace quarn
