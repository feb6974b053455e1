#pragma once

#include <quarn/geometry/bounding_box.h>
#include <quarn/model/model_export.h>

namespace quarn {
// Returns the box of every corner, line, surface and (BRep) block mesh
// point of `model`; empty when no mesh has a vertex. Linear in the mesh
// vertices. Instantiated for Section and BRep.
template <typename Model>
QUARN_MODEL_API BoundingBox<Model::dim> model_bounding_box(const Model& model);
} // namespace quarn
