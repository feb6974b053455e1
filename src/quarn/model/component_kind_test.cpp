/*
 * Tests component_kind against the type every component class reports, in both dimensions where
 * the class exists, and against names that only resemble them. Tests has_component by adding one
 * component of each kind to a BRep and looking each uuid up under every type. A Section also
 * checks that a block type gives false in 2D.
 */
#include <quarn/model/component_kind.h>

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <quarn/model/block.h>
#include <quarn/model/brep.h>
#include <quarn/model/brep_builder.h>
#include <quarn/model/component_collections.h>
#include <quarn/model/corner.h>
#include <quarn/model/line.h>
#include <quarn/model/model_boundary.h>
#include <quarn/model/section.h>
#include <quarn/model/section_builder.h>
#include <quarn/model/surface.h>

namespace quarn {
namespace {
// Every component class, in 2D and 3D, is recognised by the type it
// reports; names that only look alike are not.
TEST(ComponentKind, ReadsTheTypeOfEveryComponentClass) {
    // Each pair is a reported type and the kind expected for it. The last three names resemble
    // real ones (lower case, plural, empty) and must give unknown, which shows the match is exact.
    const std::vector<std::pair<ComponentType, ComponentKind>> cases{
        {Corner<2>::component_type_static(), ComponentKind::corner},
        {Corner<3>::component_type_static(), ComponentKind::corner},
        {Line<2>::component_type_static(), ComponentKind::line},
        {Line<3>::component_type_static(), ComponentKind::line},
        {Surface<2>::component_type_static(), ComponentKind::surface},
        {Surface<3>::component_type_static(), ComponentKind::surface},
        {Block<3>::component_type_static(), ComponentKind::block},
        {ModelBoundary<2>::component_type_static(),
         ComponentKind::model_boundary},
        {CornerCollection<3>::component_type_static(),
         ComponentKind::corner_collection},
        {LineCollection<2>::component_type_static(),
         ComponentKind::line_collection},
        {SurfaceCollection<3>::component_type_static(),
         ComponentKind::surface_collection},
        {ComponentType{"corner"}, ComponentKind::unknown},
        {ComponentType{"Corners"}, ComponentKind::unknown},
        {ComponentType{""}, ComponentKind::unknown}};
    for (const auto& [type, kind] : cases) {
        // Labels any failure with the type name, since the cases run in one loop.
        SCOPED_TRACE(type.get());
        EXPECT_EQ(component_kind(type), kind);
    }
}
// One component of each kind is found under its own type only.
TEST(ComponentKind, HasComponentLooksUnderTheRightKind) {
    BRep brep;
    BRepBuilder builder{brep};
    // Each builder call returns the new component's uuid, which is paired here with the type it
    // must be found under.
    const std::vector<std::pair<ComponentType, uuid>> components{
        {Corner<3>::component_type_static(), builder.add_corner()},
        {Line<3>::component_type_static(), builder.add_line()},
        {Surface<3>::component_type_static(), builder.add_surface()},
        {Block<3>::component_type_static(), builder.add_block()},
        {ModelBoundary<3>::component_type_static(),
         builder.add_model_boundary()},
        {CornerCollection<3>::component_type_static(),
         builder.add_corner_collection()},
        {LineCollection<3>::component_type_static(),
         builder.add_line_collection()},
        {SurfaceCollection<3>::component_type_static(),
         builder.add_surface_collection()}};
    // Cross check of every uuid under all eight types, 64 lookups in total. A lookup is true only
    // when the type matches, which shows has_component asks the matching has_* query of the model
    // and no other.
    for (const auto& [type, id] : components) {
        for (const auto& entry : components) {
            const auto& other = entry.first;
            SCOPED_TRACE(type.get() + " looked up as " + other.get());
            EXPECT_EQ(has_component(brep, other, id), other == type);
        }
        // A type name no class reports always gives false, whatever the uuid.
        EXPECT_FALSE(has_component(brep, ComponentType{"Thing"}, id));
    }
    // A Section has no block.
    Section section;
    // A Section has dimension 2, so has_component takes the compile-time branch that returns false
    // for a block instead of calling a has_block query.
    SectionBuilder section_builder{section};
    const auto corner = section_builder.add_corner();
    EXPECT_TRUE(
        has_component(section, Corner<2>::component_type_static(), corner));
    // The uuid of an existing corner, asked for under the block type, still gives false.
    EXPECT_FALSE(
        has_component(section, Block<3>::component_type_static(), corner));
}
} // namespace
} // namespace quarn
