#pragma once

#include <type_traits>
#include <vector>

#include <quarn/basic/generic_mapping.h>
#include <quarn/basic/linked_hash_map.h>
#include <quarn/basic/model_mapping.h>
#include <quarn/basic/model_meshes_mapping.h>
#include <quarn/basic/named_type.h>
#include <quarn/basic/uuid.h>

namespace quarn {
class BRep;
class Section;

// Component identifiers per component type, in the order they were listed.
using ComponentsPerType = LinkedHashMap<ComponentType, std::vector<uuid>>;

// What a topology reconstruction made of a model: for every component and
// mesh element present at the start, what it became.
//
// Mesh mappings are sparse: an initial element (or vertex) without entry is
// itself, at the same index of the same component. Outputs always exist in
// the model once the operation that returned the record has finished.
template <typename ElementMapping, typename VertexMapping>
struct ModelMappings {
    // Creates the record with empty "Corner", "Line", "Surface" (and, for
    // a BRep, "Block") entries in `components`.
    ModelMappings();

    // Per component type, initial component to the components it became.
    ModelMapping<GenericMapping<uuid>> components;
    // Components that exist at the end, are not initial and replace
    // nothing; plus the new model boundary.
    ComponentsPerType added_components;
    // Initial components that disappeared without replacement, and the
    // obsolete model boundaries.
    ComponentsPerType removed_components;
    // Initial components that exist at the end and replace nothing.
    ComponentsPerType unchanged_components;
    // Per mesh component type, (initial component, element) to (final
    // component, element): corner vertices, line edges, surface polygons,
    // block polyhedra.
    ElementMapping mesh_elements;
    // Per mesh component type, (initial component, vertex) to (final
    // component, vertex).
    VertexMapping mesh_vertices;
};

// The record of a Section reconstruction.
using SectionMappings =
    ModelMappings<ModelMeshesElementMapping<>, ModelMeshesVertexMapping<>>;

// The record of a BRep reconstruction (blocks included).
using BRepMappings =
    ModelMappings<BRepMeshesElementMapping<>, BRepMeshesVertexMapping<>>;

// The mappings record of a model type: TypedModelMappings<BRep>::type is
// BRepMappings, TypedModelMappings<Section>::type is SectionMappings.
template <typename Model>
struct TypedModelMappings;

template <>
struct TypedModelMappings<BRep> {
    using type = BRepMappings;
};

template <>
struct TypedModelMappings<Section> {
    using type = SectionMappings;
};

template <typename ElementMapping, typename VertexMapping>
ModelMappings<ElementMapping, VertexMapping>::ModelMappings() {
    components.emplace(ComponentType{"Corner"}, {});
    components.emplace(ComponentType{"Line"}, {});
    components.emplace(ComponentType{"Surface"}, {});
    if constexpr (std::is_base_of_v<BRepMeshesElementMapping<>,
                                    ElementMapping>) {
        components.emplace(ComponentType{"Block"}, {});
    }
}
} // namespace quarn
