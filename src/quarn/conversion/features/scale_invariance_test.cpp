#include <array>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <quarn/conversion/features/sharp_features.h>
#include <quarn/conversion/from_meshes/testing/checked_meshes_conversion.h>
#include <quarn/conversion/testing/mapping_contract.h>
#include <quarn/mesh/testing/voxel_surfaces.h>
#include <quarn/mesh/triangulated_surface.h>
#include <quarn/mesh/triangulated_surface_builder.h>

namespace quarn {
namespace {
using testing::VoxelSurface;

// A plate of 4 x 4 x 1 cubes with a square hole of 2 x 2 through its
// middle: 10 planar faces, 16 corners, 24 edges, one block.
std::vector<std::array<int, 3>> plate_with_hole() {
    std::vector<std::array<int, 3>> cubes;
    for (int x = 0; x < 4; ++x) {
        for (int y = 0; y < 4; ++y) {
            if (x < 1 || x > 2 || y < 1 || y > 2) {
                cubes.push_back({x, y, 0});
            }
        }
    }
    return cubes;
}

std::unique_ptr<SurfaceMesh<3>> mesh_of(const VoxelSurface& part,
                                        const std::vector<index_t>& faces) {
    auto mesh = TriangulatedSurface<3>::create();
    auto builder = TriangulatedSurfaceBuilder<3>::create(*mesh);
    std::vector<index_t> vertex_of(part.points.size(), NO_ID);
    for (const auto f : faces) {
        for (const auto& triangle : part.faces[f]) {
            std::array<index_t, 3> vertices;
            for (index_t k = 0; k < 3; ++k) {
                auto& vertex = vertex_of[triangle[k]];
                if (vertex == NO_ID) {
                    vertex = builder->create_point(part.points[triangle[k]]);
                }
                vertices[k] = vertex;
            }
            builder->create_polygon(vertices);
        }
    }
    return mesh;
}

// What a conversion made of every input triangle, by positions: (input
// mesh, triangle) to the (surface in model order, polygon) it ended in.
using Outcome = std::map<std::pair<index_t, index_t>,
                         std::vector<std::pair<index_t, index_t>>>;

struct Result {
    std::array<index_t, 4> counts;
    Outcome outcome;
};

// The outputs of `element` through `mapping`, itself when it has none.
std::vector<MeshElement> outputs(const GenericMapping<MeshElement>& mapping,
                                 const MeshElement& element) {
    if (!mapping.has_mapping_input(element)) {
        return {element};
    }
    const auto found = mapping.in2out(element);
    return {found.begin(), found.end()};
}

// Converts the part, as one mesh per face or as one welded soup whose
// sharp features are then added, checking each record, and returns the
// counts and the outcome of every input triangle.
Result convert(const VoxelSurface& part, bool soup) {
    std::vector<std::unique_ptr<SurfaceMesh<3>>> meshes;
    if (soup) {
        std::vector<index_t> all;
        for (index_t f = 0; f < part.faces.size(); ++f) {
            all.push_back(f);
        }
        meshes.push_back(mesh_of(part, all));
    } else {
        for (index_t f = 0; f < part.faces.size(); ++f) {
            meshes.push_back(mesh_of(part, {f}));
        }
    }
    auto conversion = testing::checked_surfaces_conversion<BRep>(meshes);
    auto& model = conversion.model;
    std::optional<BRepMappings> features;
    if (soup) {
        const auto before = testing::snapshot_model(model);
        features = add_sharp_features(model, 140.);
        testing::expect_mapping_contract(before, model, *features);
    }
    std::map<uuid, index_t> position;
    for (const auto& surface : model.surfaces()) {
        position.emplace(surface.id(), static_cast<index_t>(position.size()));
    }
    Result result{{model.nb_corners(), model.nb_lines(), model.nb_surfaces(),
                   model.nb_blocks()},
                  {}};
    for (index_t m = 0; m < meshes.size(); ++m) {
        for (index_t p = 0; p < meshes[m]->nb_polygons(); ++p) {
            auto& ends = result.outcome[{m, p}];
            for (const auto& first :
                 outputs(conversion.mappings.mesh_elements.surfaces,
                         {meshes[m]->id(), p})) {
                for (const auto& last :
                     features ? outputs(features->mesh_elements.surfaces, first)
                              : std::vector<MeshElement>{first}) {
                    ends.emplace_back(position.at(last.component_id),
                                      last.element);
                }
            }
        }
    }
    return result;
}

// The same part in other units and far from the origin gives the same
// model and the same mappings: tolerances follow the model's size and the
// decisions of orientation and inside do not depend on any length.
TEST(ScaleInvariance, SamePartSameModelAtAnyScaleAndPlace) {
    const std::array<index_t, 4> expected{16, 24, 10, 1};
    for (const bool soup : {false, true}) {
        SCOPED_TRACE(soup ? "one soup, sharp features at 140 degrees"
                          : "one mesh per face");
        const auto reference =
            convert(testing::voxel_surface(plate_with_hole(), 1.,
                                           Point<3>{{0., 0., 0.}}),
                    soup);
        EXPECT_EQ(reference.counts, expected);
        const std::vector<std::pair<double, Point<3>>> rows{
            {1e-4, Point<3>{{0., 0., 0.}}},  {1e-2, Point<3>{{0., 0., 0.}}},
            {1e3, Point<3>{{0., 0., 0.}}},   {1e6, Point<3>{{0., 0., 0.}}},
            {1., Point<3>{{5e6, 4e6, 1e3}}}, {1e-3, Point<3>{{5e6, 4e6, 1e3}}},
        };
        for (const auto& [scale, offset] : rows) {
            SCOPED_TRACE(std::to_string(scale) + " at " + offset.string());
            const auto result = convert(
                testing::voxel_surface(plate_with_hole(), scale, offset), soup);
            EXPECT_EQ(result.counts, expected);
            EXPECT_EQ(result.outcome, reference.outcome);
        }
    }
}
} // namespace
} // namespace quarn
