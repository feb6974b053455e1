/*
 * Tests convert_surface_into_section_from_attribute on four triangles forming two squares. The
 * region values per triangle decide how many Section surfaces come out and how many edges are cut
 * in the caller's mesh, and every input polygon is followed through the element mapping. A missing
 * or non-numeric attribute must throw and leave the mesh's borders as they were.
 */
#include <quarn/conversion/from_meshes/attribute_conversion.h>

#include <limits>
#include <string>

#include <gtest/gtest.h>

#include <quarn/basic/testing/expect_exception.h>
#include <quarn/conversion/common/quarn_conversion_exception.h>
#include <quarn/mesh/attribute_variable.h>
#include <quarn/mesh/surface_mesh.h>
#include <quarn/mesh/surface_mesh_builder.h>

namespace quarn {
namespace {
// Two unit squares side by side, each cut along its diagonal from the
// lower left: triangles 0 and 1 in the left square, 2 and 3 in the right
// one; triangle 0 touches triangle 2 along the middle edge 1-4.
std::unique_ptr<SurfaceMesh<2>> two_squares() {
    auto mesh = SurfaceMesh<2>::create();
    auto builder = SurfaceMeshBuilder<2>::create(*mesh);
    // Points are made row by row, so point (i, j) has index 3j + i: 0, 1, 2 on y = 0 and 3, 4, 5
    // on y = 1. c = 0 gives triangles 0 = {0, 1, 4} and 1 = {0, 4, 3}; c = 1 gives 2 = {1, 2, 5}
    // and 3 = {1, 5, 4}, so the middle edge 1-4 lies between triangles 0 and 3.
    for (index_t j = 0; j < 2; ++j) {
        for (index_t i = 0; i < 3; ++i) {
            builder->create_point(Point<2>({double(i), double(j)}));
        }
    }
    for (index_t c = 0; c < 2; ++c) {
        builder->create_polygon(std::vector<index_t>{c, c + 1, c + 4});
        builder->create_polygon(std::vector<index_t>{c, c + 4, c + 3});
    }
    builder->compute_polygon_adjacencies();
    return mesh;
}

// Each border edge belongs to one polygon, so it is counted once; the uncut mesh has 6, the
// outline of the 2 by 1 rectangle.
index_t nb_border_edges(const SurfaceMesh<2>& mesh) {
    index_t count = 0;
    for (index_t p = 0; p < mesh.nb_polygons(); ++p) {
        count += static_cast<index_t>(mesh.polygon_edges_on_border(p).size());
    }
    return count;
}

TEST(ConvertSurfaceIntoSectionFromAttribute, RegionsBecomeSurfaces) {
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::vector<double> values;
        index_t nb_surfaces;
        // Polygon edges cut in the caller's mesh.
        index_t nb_cut;
    };
    // nb_cut counts both sides of each cut edge. In two regions, only the edge between triangles 0
    // and 3 separates values 1 and 2, so the count goes from 6 to 6 + 2 = 8. One region cuts
    // nothing.
    for (const auto& test : {Case{"two regions", {1., 1., 2., 2.}, 2, 2},
                             Case{"one region", {4., 4., 4., 4.}, 1, 0},
                             // A NaN differs from every value: triangle 1 is
                             // cut from its only neighbour, triangle 0.
                             Case{"a NaN polygon", {1., nan, 1., 1.}, 2, 2}}) {
        SCOPED_TRACE(test.name);
        auto mesh = two_squares();
        auto region = mesh->polygon_attribute_manager()
                          .find_or_create_attribute<VariableAttribute, double>(
                              "region", 0.);
        for (index_t p = 0; p < 4; ++p) {
            region->set_value(p, test.values[p]);
        }
        const auto border = nb_border_edges(*mesh);
        const auto result =
            convert_surface_into_section_from_attribute(*mesh, "region");
        // The caller's mesh itself is changed by the conversion.
        EXPECT_EQ(nb_border_edges(*mesh), border + test.nb_cut);
        const auto& section = result.section;
        ASSERT_EQ(section.nb_surfaces(), test.nb_surfaces);
        index_t nb_polygons = 0;
        for (const auto& surface : section.surfaces()) {
            nb_polygons += surface.mesh().nb_polygons();
        }
        // All four input polygons are still present, spread over the surfaces.
        EXPECT_EQ(nb_polygons, 4u);
        // Every input polygon reaches existing polygons: through its
        // entries, or as itself when it has none.
        const auto& polygons = result.mesh_elements.surfaces;
        for (index_t p = 0; p < 4; ++p) {
            const MeshElement input{mesh->id(), p};
            const auto outputs =
                polygons.has_mapping_input(input)
                    ? polygons.in2out(input)
                    : GenericMapping<MeshElement, MeshElement>::OutputList{
                          input};
            ASSERT_FALSE(outputs.empty()) << "polygon " << p;
            // Checking each output index against its surface's polygon count catches a mapping to
            // an element that does not exist.
            for (const auto& output : outputs) {
                ASSERT_TRUE(section.has_surface(output.component_id))
                    << "polygon " << p;
                EXPECT_LT(
                    output.element,
                    section.surface(output.component_id).mesh().nb_polygons());
            }
        }
        if (test.nb_surfaces == 2) {
            // The cut is a line bounding both surfaces.
            index_t shared = 0;
            // Only a line lying between the two region surfaces can have two incidences here.
            for (const auto& line : section.lines()) {
                shared += section.nb_incidences(line.id()) == 2 ? 1 : 0;
            }
            EXPECT_GE(shared, 1u);
        }
    }
}

TEST(ConvertSurfaceIntoSectionFromAttribute, BadAttributeLeavesTheSurface) {
    // The mesh has a string attribute named name and no attribute named region, giving one call
    // for each refusal.
    auto mesh = two_squares();
    mesh->polygon_attribute_manager()
        .find_or_create_attribute<VariableAttribute, std::string>("name", "");
    const auto border = nb_border_edges(*mesh);
    testing::expect_invalid_input<QuarnConversionModelException>(
        [&mesh] {
            convert_surface_into_section_from_attribute(*mesh, "region");
        },
        "[convert_surface_into_section_from_attribute] Attribute not found.");
    testing::expect_invalid_input<QuarnConversionModelException>(
        [&mesh] { convert_surface_into_section_from_attribute(*mesh, "name"); },
        "[convert_surface_into_section_from_attribute] Attribute name");
    // Neither failed call cut anything: the border count is the one taken before them.
    EXPECT_EQ(nb_border_edges(*mesh), border);
}
} // namespace
} // namespace quarn
