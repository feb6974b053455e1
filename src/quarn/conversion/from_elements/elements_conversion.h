#pragma once

#include <quarn/basic/generic_mapping.h>
#include <quarn/basic/model_meshes_mapping.h>

namespace quarn {
// Result of a conversion of the elements of one mesh into a model.
template <typename Model>
struct ElementsConversion {
    // The new model.
    Model model;
    // Input vertex to (corner, 0), input edge to (line, line edge), input
    // polygon (or facet) to (surface, polygon).
    ModelMeshesElementMapping<index_t> mesh_elements;
    // Input vertex to the unique vertex of the model it became.
    GenericMapping<index_t> unique_vertices;
};
} // namespace quarn
