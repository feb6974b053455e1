#pragma once

#include <quarn/basic/generic_mapping.h>
#include <quarn/basic/model_mapping.h>
#include <quarn/basic/model_meshes_mapping.h>
#include <quarn/basic/uuid.h>
#include <quarn/conversion/conversion_export.h>

namespace quarn {
class BRep;

// Returns, from an element mapping of initial mesh elements to the
// elements of `model`, which initial components each component of `model`
// comes from: "Corner", "Line" and "Surface" entries, always present,
// listing the components of `model` in model order and, for each, its
// initial components in the order of its elements. Components none of
// whose elements is mapped have no entry. Instantiated for Section and
// BRep.
template <typename Model>
QUARN_CONVERSION_API ModelMapping<GenericMapping<uuid>>
build_model_component_mapping(const Model& model,
                              const ModelMeshesElementMapping<>& mapping);

// Returns the same with a "Block" entry from the polyhedron mapping.
QUARN_CONVERSION_API ModelMapping<GenericMapping<uuid>>
build_brep_component_mapping(const BRep& model,
                             const BRepMeshesElementMapping<>& mapping);
} // namespace quarn
