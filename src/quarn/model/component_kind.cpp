/*
 * Maps a component type name to a ComponentKind by comparing it with the names the component
 * classes report. The table is built once and scanned in order. Names outside the table give
 * ComponentKind::unknown.
 */
#include <quarn/model/component_kind.h>

#include <array>
#include <utility>

#include <quarn/model/block.h>
#include <quarn/model/component_collections.h>
#include <quarn/model/corner.h>
#include <quarn/model/line.h>
#include <quarn/model/model_boundary.h>
#include <quarn/model/surface.h>

namespace quarn {
// The function-local static is built on the first call and reused afterwards. Only the 3D classes
// are asked for their names because each 2D class reports the same name.
ComponentKind component_kind(const ComponentType& type) {
    // The names come from the classes, which give the same name in 2D and
    // 3D.
    static const std::array<std::pair<ComponentType, ComponentKind>, 8> kinds{
        {{Corner<3>::component_type_static(), ComponentKind::corner},
         {Line<3>::component_type_static(), ComponentKind::line},
         {Surface<3>::component_type_static(), ComponentKind::surface},
         {Block<3>::component_type_static(), ComponentKind::block},
         {ModelBoundary<3>::component_type_static(),
          ComponentKind::model_boundary},
         {CornerCollection<3>::component_type_static(),
          ComponentKind::corner_collection},
         {LineCollection<3>::component_type_static(),
          ComponentKind::line_collection},
         {SurfaceCollection<3>::component_type_static(),
          ComponentKind::surface_collection}}};
    // This is a linear scan with exact comparison, so a name that differs in case or by a letter
    // does not match.
    for (const auto& [name, kind] : kinds) {
        if (name == type) {
            return kind;
        }
    }
    // Any name not in the table falls through to unknown.
    return ComponentKind::unknown;
}
} // namespace quarn
