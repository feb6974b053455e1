#pragma once

// Small solids for the tests of the conversions from solid elements: grids
// of unit cubes, vertex (x, y, z) numbered x + (nx + 1) * (y + (ny + 1) * z).
// kuhn_grid cuts every cube into the 6 tetrahedra around its diagonal from
// (0, 0, 0) to (1, 1, 1), so that neighbouring cubes share their face
// triangles; hexahedron_grid keeps every cube as one hexahedron. Both have
// their adjacency computed.

#include <array>
#include <memory>
#include <vector>

#include <quarn/mesh/polyhedral_solid.h>
#include <quarn/mesh/solid_facets.h>
#include <quarn/mesh/solid_mesh_builder.h>
#include <quarn/mesh/tetrahedral_solid.h>
#include <quarn/mesh/tetrahedral_solid_builder.h>

namespace quarn {
namespace testing {
struct GridSize {
    index_t nx{1};
    index_t ny{1};
    index_t nz{1};

    index_t vertex(index_t x, index_t y, index_t z) const {
        return x + (nx + 1) * (y + (ny + 1) * z);
    }
};

template <typename Builder>
void create_grid_points(Builder& builder, const GridSize& size) {
    for (index_t z = 0; z <= size.nz; ++z) {
        for (index_t y = 0; y <= size.ny; ++y) {
            for (index_t x = 0; x <= size.nx; ++x) {
                builder.create_point(
                    Point<3>({double(x), double(y), double(z)}));
            }
        }
    }
}

inline std::unique_ptr<TetrahedralSolid<3>> kuhn_grid(const GridSize& size) {
    auto solid = TetrahedralSolid<3>::create();
    auto builder = TetrahedralSolidBuilder<3>::create(*solid);
    create_grid_points(*builder, size);
    // Each permutation of the axes is one path from (0,0,0) to (1,1,1),
    // that is one tetrahedron; odd permutations are swapped to a positive
    // volume.
    const std::array<std::array<index_t, 3>, 6> paths{
        {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}, {0, 2, 1}, {2, 1, 0}, {1, 0, 2}}};
    for (index_t z = 0; z < size.nz; ++z) {
        for (index_t y = 0; y < size.ny; ++y) {
            for (index_t x = 0; x < size.nx; ++x) {
                for (index_t p = 0; p < paths.size(); ++p) {
                    std::array<index_t, 3> at{x, y, z};
                    std::array<index_t, 4> tetrahedron;
                    tetrahedron[0] = size.vertex(at[0], at[1], at[2]);
                    for (index_t step = 0; step < 3; ++step) {
                        ++at[paths[p][step]];
                        tetrahedron[step + 1] =
                            size.vertex(at[0], at[1], at[2]);
                    }
                    if (p >= 3) {
                        std::swap(tetrahedron[2], tetrahedron[3]);
                    }
                    builder->create_tetrahedron(tetrahedron);
                }
            }
        }
    }
    builder->compute_polyhedron_adjacencies();
    return solid;
}

inline std::unique_ptr<SolidMesh<3>> hexahedron_grid(const GridSize& size) {
    auto solid = PolyhedralSolid<3>::create();
    auto builder = SolidMeshBuilder<3>::create(*solid);
    create_grid_points(*builder, size);
    // Local vertices: the bottom square counter-clockwise, then the top
    // one; facets oriented outwards.
    const std::vector<std::vector<local_index_t>> facets{
        {0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
        {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    for (index_t z = 0; z < size.nz; ++z) {
        for (index_t y = 0; y < size.ny; ++y) {
            for (index_t x = 0; x < size.nx; ++x) {
                std::vector<index_t> vertices;
                for (index_t level = 0; level < 2; ++level) {
                    vertices.push_back(size.vertex(x, y, z + level));
                    vertices.push_back(size.vertex(x + 1, y, z + level));
                    vertices.push_back(size.vertex(x + 1, y + 1, z + level));
                    vertices.push_back(size.vertex(x, y + 1, z + level));
                }
                builder->create_polyhedron(vertices, facets);
            }
        }
    }
    builder->compute_polyhedron_adjacencies();
    return solid;
}

// Returns the facet-list indices of the facets lying in the plane
// `axis` = `value` (all their vertices there), enabling the list.
inline std::vector<index_t> facets_in_plane(SolidMesh<3>& solid, index_t axis,
                                            double value) {
    if (!solid.are_facets_enabled()) {
        solid.enable_facets();
    }
    std::vector<index_t> facets;
    const auto& list = solid.facets();
    for (index_t f = 0; f < list.nb_facets(); ++f) {
        bool inside = true;
        for (const auto v : list.facet_vertices(f)) {
            inside = inside && solid.point(v).value(axis) == value;
        }
        if (inside) {
            facets.push_back(f);
        }
    }
    return facets;
}
} // namespace testing
} // namespace quarn
