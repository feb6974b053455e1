/*
 * Tests that closed revolved shells convert into BRep models with no corners, one line per rim and
 * one block per shell. The faces come either as one mesh each or as one welded soup whose rims
 * add_sharp_features must find. mesh_of builds the triangulated inputs and counts summarises a
 * model.
 */
#include <array>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <quarn/conversion/features/sharp_features.h>
#include <quarn/conversion/from_meshes/testing/checked_meshes_conversion.h>
#include <quarn/conversion/testing/mapping_contract.h>
#include <quarn/mesh/testing/revolved_surfaces.h>
#include <quarn/mesh/triangulated_surface.h>
#include <quarn/mesh/triangulated_surface_builder.h>

namespace quarn {
namespace {
using testing::RevolvedSurface;

// A triangulated surface of the listed faces of `shapes`, each vertex
// created once, at its first use.
std::unique_ptr<SurfaceMesh<3>>
mesh_of(const std::vector<const RevolvedSurface*>& shapes,
        const std::vector<std::vector<index_t>>& faces_of) {
    auto mesh = TriangulatedSurface<3>::create();
    auto builder = TriangulatedSurfaceBuilder<3>::create(*mesh);
    for (std::size_t s = 0; s < shapes.size(); ++s) {
        const auto& shape = *shapes[s];
        // vertex_of maps a shape point to the mesh vertex made from it, NO_ID until the point's
        // first use. It is reset for each shape, so two shapes never share a vertex.
        std::vector<index_t> vertex_of(shape.points.size(), NO_ID);
        for (const auto f : faces_of[s]) {
            for (const auto& triangle : shape.faces[f]) {
                std::array<index_t, 3> vertices;
                for (index_t k = 0; k < 3; ++k) {
                    // A reference, so the vertex created here is reused by every later triangle of
                    // this shape that names the same point.
                    auto& vertex = vertex_of[triangle[k]];
                    if (vertex == NO_ID) {
                        vertex =
                            builder->create_point(shape.points[triangle[k]]);
                    }
                    vertices[k] = vertex;
                }
                // Faces of one shape that share rim points share vertices, so they end up welded
                // into one connected soup.
                builder->create_polygon(vertices);
            }
        }
    }
    return mesh;
}

// Lists face indices 0 to faces.size() - 1, that is every face of the shape.
std::vector<index_t> all_faces(const RevolvedSurface& shape) {
    std::vector<index_t> faces;
    for (index_t f = 0; f < shape.faces.size(); ++f) {
        faces.push_back(f);
    }
    return faces;
}

// Same order as the expected arrays: corners, lines, surfaces, blocks.
std::array<index_t, 4> counts(const BRep& model) {
    return {model.nb_corners(), model.nb_lines(), model.nb_surfaces(),
            model.nb_blocks()};
}

// Closed shells whose faces meet only along rims: circles without any
// corner. Every rim is one line of its own and every shell one block,
// whether the faces come as separate meshes or as one welded soup whose
// rims the sharp features find.
TEST(ClosedShells, RimsWithoutCornersAreOneLineEachAndShellsOneBlock) {
    const auto cylinder = testing::cylinder(1., 2., 32, Point<3>{{0., 0., 0.}});
    const auto shaft = testing::stepped_shaft(32, Point<3>{{0., 0., 0.}});
    // The same cylinder as the first, placed 5 along x so the two shells stay apart.
    const auto other = testing::cylinder(1., 2., 32, Point<3>{{5., 0., 0.}});
    struct Case {
        std::string name;
        std::vector<const RevolvedSurface*> shells;
        // Corners, lines, surfaces, blocks.
        std::array<index_t, 4> expected;
    };
    // A closed cylinder is a side plus two caps, so 3 surfaces, and its two rims give 2 lines. The
    // stepped shaft has 5 surfaces and 4 rims. Two apart cylinders double the cylinder's counts.
    const std::vector<Case> cases{
        {"closed cylinder", {&cylinder}, {0, 2, 3, 1}},
        {"stepped shaft", {&shaft}, {0, 4, 5, 1}},
        {"two cylinders apart", {&cylinder, &other}, {0, 4, 6, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            SCOPED_TRACE("one mesh per face");
            // With one mesh per face, the rims are where separate meshes meet.
            std::vector<std::unique_ptr<SurfaceMesh<3>>> meshes;
            for (const auto* shell : c.shells) {
                for (index_t f = 0; f < shell->faces.size(); ++f) {
                    meshes.push_back(mesh_of({shell}, {{f}}));
                }
            }
            const auto result =
                testing::checked_surfaces_conversion<BRep>(meshes);
            EXPECT_EQ(counts(result.model), c.expected);
        }
        {
            SCOPED_TRACE("one soup, sharp features at 140 degrees");
            std::vector<std::vector<index_t>> faces;
            for (const auto* shell : c.shells) {
                faces.push_back(all_faces(*shell));
            }
            std::vector<std::unique_ptr<SurfaceMesh<3>>> meshes;
            // All shells go into one mesh with welded rims, so the rims have to come from the
            // sharp features added afterwards.
            meshes.push_back(mesh_of(c.shells, faces));
            auto result = testing::checked_surfaces_conversion<BRep>(meshes);
            auto& model = result.model;
            // The snapshot of the model before add_sharp_features is what the returned mappings
            // are checked against.
            const auto snapshot = testing::snapshot_model(model);
            const auto mappings = add_sharp_features(model, 140.);
            testing::expect_mapping_contract(snapshot, model, mappings);
            // After the sharp features are added, the soup must reach the same counts as the
            // one-mesh-per-face input.
            EXPECT_EQ(counts(model), c.expected);
        }
    }
}
} // namespace
} // namespace quarn
