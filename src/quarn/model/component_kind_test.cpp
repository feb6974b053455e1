#include <quarn/model/component_kind.h>

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <quarn/model/block.h>
#include <quarn/model/component_collections.h>
#include <quarn/model/corner.h>
#include <quarn/model/line.h>
#include <quarn/model/model_boundary.h>
#include <quarn/model/surface.h>

namespace quarn {
namespace {
// Every component class, in 2D and 3D, is recognised by the type it
// reports; names that only look alike are not.
TEST(ComponentKind, ReadsTheTypeOfEveryComponentClass) {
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
        SCOPED_TRACE(type.get());
        EXPECT_EQ(component_kind(type), kind);
    }
}
} // namespace
} // namespace quarn
