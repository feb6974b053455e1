#pragma once

// Closed surfaces of parts made of unit cubes, for tests: every boundary
// square of the cubes is cut into two triangles over the grid points, and
// the squares are grouped into the planar faces a CAD model would have.

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include <quarn/basic/index.h>
#include <quarn/geometry/point.h>

namespace quarn {
namespace testing {
// A part's boundary: its grid points (scaled and moved as asked) and, per
// planar face, the triangles over those points, turning outwards.
struct VoxelSurface {
    std::vector<Point<3>> points;
    std::vector<std::vector<std::array<index_t, 3>>> faces;
};

// Builds the boundary of the union of the unit cubes whose lowest corners
// are `cubes`, each point p of the grid placed at p * scale + offset.
// Faces are the connected sets of boundary squares of one plane and one
// facing, in a fixed order (plane, facing, first square).
inline VoxelSurface voxel_surface(const std::vector<std::array<int, 3>>& cubes,
                                  double scale, const Point<3>& offset) {
    const std::set<std::array<int, 3>> filled(cubes.begin(), cubes.end());
    VoxelSurface surface;
    std::map<std::array<int, 3>, index_t> point_of;
    const auto point = [&](std::array<int, 3> at) {
        const auto [it, added] = point_of.try_emplace(
            at, static_cast<index_t>(surface.points.size()));
        if (added) {
            surface.points.push_back(
                Point<3>{{at[0] * scale, at[1] * scale, at[2] * scale}} +
                offset);
        }
        return it->second;
    };
    // Boundary squares by (axis, plane, facing): each the cell it covers.
    using Key = std::tuple<int, int, int>;
    std::map<Key, std::set<std::array<int, 2>>> squares;
    for (const auto& cube : cubes) {
        for (int axis = 0; axis < 3; ++axis) {
            for (const int facing : {-1, 1}) {
                auto neighbour = cube;
                neighbour[axis] += facing;
                if (filled.count(neighbour) > 0) {
                    continue;
                }
                const auto plane = cube[axis] + (facing > 0 ? 1 : 0);
                squares[{axis, plane, facing}].insert(
                    {cube[(axis + 1) % 3], cube[(axis + 2) % 3]});
            }
        }
    }
    for (const auto& [key, cells] : squares) {
        const auto [axis, plane, facing] = key;
        std::set<std::array<int, 2>> left = cells;
        while (!left.empty()) {
            // One connected set of squares, from the first left.
            std::vector<std::array<int, 2>> face{*left.begin()};
            left.erase(left.begin());
            for (std::size_t k = 0; k < face.size(); ++k) {
                for (const auto& step :
                     {std::array<int, 2>{1, 0}, std::array<int, 2>{-1, 0},
                      std::array<int, 2>{0, 1}, std::array<int, 2>{0, -1}}) {
                    const std::array<int, 2> next{face[k][0] + step[0],
                                                  face[k][1] + step[1]};
                    if (left.erase(next) > 0) {
                        face.push_back(next);
                    }
                }
            }
            std::sort(face.begin(), face.end());
            std::vector<std::array<index_t, 3>> triangles;
            for (const auto& [u, v] : face) {
                const auto corner = [&, u = u, v = v](int du, int dv) {
                    std::array<int, 3> at;
                    at[axis] = plane;
                    at[(axis + 1) % 3] = u + du;
                    at[(axis + 2) % 3] = v + dv;
                    return point(at);
                };
                std::array<index_t, 4> quad{corner(0, 0), corner(1, 0),
                                            corner(1, 1), corner(0, 1)};
                if (facing < 0) {
                    std::swap(quad[1], quad[3]);
                }
                triangles.push_back({quad[0], quad[1], quad[2]});
                triangles.push_back({quad[0], quad[2], quad[3]});
            }
            surface.faces.push_back(std::move(triangles));
        }
    }
    return surface;
}
} // namespace testing
} // namespace quarn
