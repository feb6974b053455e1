#pragma once

#include <type_traits>

#include <quarn/basic/generic_mapping.h>
#include <quarn/basic/model_meshes_mapping.h>

namespace quarn {
// Result of a conversion of the elements of one mesh into a model (Section
// or BRep, which must be complete where the record is used).
template <typename Model>
struct ElementsConversion {
    using ElementMapping =
        std::conditional_t<Model::dim == 3, BRepMeshesElementMapping<index_t>,
                           ModelMeshesElementMapping<index_t>>;

    // The new model.
    Model model;
    // Input vertex to (corner, 0), input edge to (line, line edge), input
    // polygon (or facet) to (surface, polygon), and for a BRep input
    // polyhedron to (block, block polyhedron).
    ElementMapping mesh_elements;
    // Input vertex to the unique vertex of the model it became.
    GenericMapping<index_t> unique_vertices;
};
} // namespace quarn
