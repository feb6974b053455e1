/*
 * Grows one box over the bounding boxes of every corner, line and surface mesh, plus every block
 * mesh for 3D models, and returns it; instantiated for Section and BRep.
 */
#include <quarn/model/model_bounding_box.h>

#include <quarn/model/brep.h>
#include <quarn/model/section.h>

namespace quarn {
template <typename Model>
BoundingBox<Model::dim> model_bounding_box(const Model& model) {
    BoundingBox<Model::dim> box;
    const auto add = [&box](const auto& range) {
        for (const auto& component : range) {
            box.add_box(component.mesh().bounding_box());
        }
    };
    add(model.corners());
    add(model.lines());
    add(model.surfaces());
    // The if constexpr keeps the Section instantiation from naming blocks(), which only the 3D
    // model has.
    if constexpr (Model::dim == 3) {
        add(model.blocks());
    }
    return box;
}

template QUARN_MODEL_API BoundingBox<2> model_bounding_box(const Section&);
template QUARN_MODEL_API BoundingBox<3> model_bounding_box(const BRep&);
} // namespace quarn
