#pragma once

#include <quarn/basic/generic_mapping.h>
#include <quarn/basic/mesh_element.h>

namespace quarn {
// Element mappings of the mesh components of a model, one per component
// type: corners (their vertices), lines (edges), surfaces (polygons).
//
// The input key depends on the producer: reconstructions map initial mesh
// elements (the default, MeshElement), conversions of one mesh map the
// index of the input element (instantiate with index_t).
template <typename From = MeshElement>
struct ModelMeshesElementMapping {
    GenericMapping<From, MeshElement> corners;
    GenericMapping<From, MeshElement> lines;
    GenericMapping<From, MeshElement> surfaces;
};

// The element mappings of a BRep: those of ModelMeshesElementMapping plus
// the blocks (their polyhedra).
template <typename From = MeshElement>
struct BRepMeshesElementMapping : ModelMeshesElementMapping<From> {
    GenericMapping<From, MeshElement> blocks;
};

// Vertex mappings of the mesh components of a model, one per component
// type, in the order of ModelMeshesElementMapping. The input key is an
// initial mesh vertex by default, an input vertex index for conversions of
// one mesh.
template <typename From = MeshVertex>
struct ModelMeshesVertexMapping {
    GenericMapping<From, MeshVertex> corners;
    GenericMapping<From, MeshVertex> lines;
    GenericMapping<From, MeshVertex> surfaces;
};

// The vertex mappings of a BRep: those of ModelMeshesVertexMapping plus the
// blocks.
template <typename From = MeshVertex>
struct BRepMeshesVertexMapping : ModelMeshesVertexMapping<From> {
    GenericMapping<From, MeshVertex> blocks;
};
} // namespace quarn
