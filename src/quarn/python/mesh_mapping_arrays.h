#pragma once

// What became of each vertex and element of an input mesh, as numpy arrays
// for Python users who ask "which surface did my triangle go to".

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <absl/container/flat_hash_map.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <quarn/basic/component_id.h>
#include <quarn/basic/generic_mapping.h>
#include <quarn/basic/mesh_element.h>
#include <quarn/model/component_kind.h>
#include <quarn/model/corner.h>
#include <quarn/model/line.h>
#include <quarn/model/surface.h>

namespace quarn {
namespace python {
namespace detail {
template <typename Model>
ComponentType type_of(ComponentKind kind) {
    if (kind == ComponentKind::corner) {
        return Corner<Model::dim>::component_type_static();
    }
    if (kind == ComponentKind::line) {
        return Line<Model::dim>::component_type_static();
    }
    return Surface<Model::dim>::component_type_static();
}

// The components of one kind in model order: their uuids, and the
// position of each uuid.
struct NumberedComponents {
    template <typename Range>
    explicit NumberedComponents(const Range& range) {
        for (const auto& component : range) {
            index_of.emplace(component.id(),
                             static_cast<std::int64_t>(ids.size()));
            ids.push_back(component.id());
        }
    }

    // The uuids as a Python list of str.
    pybind11::list id_list() const {
        pybind11::list list;
        for (const auto& id : ids) {
            list.append(id.string());
        }
        return list;
    }

    std::vector<uuid> ids;
    absl::flat_hash_map<uuid, std::int64_t> index_of;
};

template <typename Model>
NumberedComponents numbered_components(const Model& model, ComponentKind kind) {
    if (kind == ComponentKind::corner) {
        return NumberedComponents{model.corners()};
    }
    if (kind == ComponentKind::line) {
        return NumberedComponents{model.lines()};
    }
    return NumberedComponents{model.surfaces()};
}

// The vertex or element parts of a record for one component kind.
template <typename Parts>
const auto& part_of(const Parts& parts, ComponentKind kind) {
    if (kind == ComponentKind::corner) {
        return parts.corners;
    }
    if (kind == ComponentKind::line) {
        return parts.lines;
    }
    return parts.surfaces;
}

// Where input (mesh, index) is now, read from the sparse `mapping`: the
// component index in `index_of` and the index in its mesh, (-1, -1) when
// deleted; the first output when there are several.
template <typename Key, typename Mapping>
std::pair<std::int64_t, std::int64_t>
place_of(const Mapping& mapping, const uuid& mesh, index_t index,
         const absl::flat_hash_map<uuid, std::int64_t>& index_of) {
    const Key key{mesh, index};
    uuid component = mesh;
    if (mapping.has_mapping_input(key)) {
        const auto outputs = mapping.in2out(key);
        if (outputs.empty()) {
            return {-1, -1};
        }
        const Key first = *outputs.begin();
        component = first.component_id;
        if constexpr (std::is_same_v<Key, MeshVertex>) {
            index = first.vertex;
        } else {
            index = first.element;
        }
    }
    const auto it = index_of.find(component);
    if (it == index_of.end()) {
        return {-1, -1};
    }
    return {it->second, index};
}
} // namespace detail

// Returns, for the input mesh `mesh` of `kind` (corner for a point set,
// line for a curve, surface for a surface) with the given counts, a dict:
// "mesh" (its uuid), "kind" ("Corner", "Line" or "Surface"), "components"
// (the uuids of the model's components of that kind, in the model's
// order), and int64 arrays "vertex_component", "vertex_index",
// "unique_vertex" per input vertex and "element_component",
// "element_index" per input element (point, edge or polygon): the index
// of the component in "components" and the index in its mesh, -1 where
// the record says deleted. Where a record gives several outputs, the
// first is taken. Linear in the counts.
template <typename Model, typename Mappings>
pybind11::dict mesh_mapping_arrays(const Model& model, const Mappings& mappings,
                                   const uuid& mesh, ComponentKind kind,
                                   index_t nb_vertices, index_t nb_elements) {
    namespace py = pybind11;
    const auto numbered = detail::numbered_components(model, kind);
    const auto& ids = numbered.ids;
    const auto& index_of = numbered.index_of;
    const auto type = detail::type_of<Model>(kind);
    const auto& vertices = detail::part_of(mappings.mesh_vertices, kind);
    const auto& elements = detail::part_of(mappings.mesh_elements, kind);
    py::array_t<std::int64_t> vertex_component(nb_vertices);
    py::array_t<std::int64_t> vertex_index(nb_vertices);
    py::array_t<std::int64_t> unique_vertex(nb_vertices);
    {
        auto components = vertex_component.mutable_unchecked<1>();
        auto indices = vertex_index.mutable_unchecked<1>();
        auto uniques = unique_vertex.mutable_unchecked<1>();
        for (index_t v = 0; v < nb_vertices; ++v) {
            const auto [component, index] =
                detail::place_of<MeshVertex>(vertices, mesh, v, index_of);
            components(v) = component;
            indices(v) = index;
            uniques(v) = -1;
            if (component >= 0) {
                const auto unique =
                    model.unique_vertex({ComponentID{type, ids[component]},
                                         static_cast<index_t>(index)});
                if (unique != NO_ID) {
                    uniques(v) = unique;
                }
            }
        }
    }
    py::array_t<std::int64_t> element_component(nb_elements);
    py::array_t<std::int64_t> element_index(nb_elements);
    {
        auto components = element_component.mutable_unchecked<1>();
        auto indices = element_index.mutable_unchecked<1>();
        for (index_t e = 0; e < nb_elements; ++e) {
            const auto [component, index] =
                detail::place_of<MeshElement>(elements, mesh, e, index_of);
            components(e) = component;
            indices(e) = index;
        }
    }
    py::dict result;
    result["mesh"] = mesh.string();
    result["kind"] = type.get();
    result["components"] = numbered.id_list();
    result["vertex_component"] = vertex_component;
    result["vertex_index"] = vertex_index;
    result["unique_vertex"] = unique_vertex;
    result["element_component"] = element_component;
    result["element_index"] = element_index;
    return result;
}
// Returns, for a conversion of the elements of one mesh, the int64 array
// of the unique vertex of each of its `nb_vertices` vertices (-1 for
// none), under "unique_vertex", and for its `nb_elements` cells (polygons
// of a surface, polyhedra of a solid), mapped by `elements` to the
// components listed by `components` (the model's surfaces or blocks, in
// model order), the arrays "element_component" and "element_index" (-1
// where none) with the list of those uuids under "components". Linear in
// the counts.
template <typename ComponentRange>
pybind11::dict
elements_mapping_arrays(const GenericMapping<index_t>& unique_vertices,
                        index_t nb_vertices,
                        const GenericMapping<index_t, MeshElement>& elements,
                        index_t nb_elements, const ComponentRange& components) {
    namespace py = pybind11;
    const detail::NumberedComponents numbered{components};
    const auto& index_of = numbered.index_of;
    py::array_t<std::int64_t> unique_vertex(nb_vertices);
    {
        auto uniques = unique_vertex.mutable_unchecked<1>();
        for (index_t v = 0; v < nb_vertices; ++v) {
            uniques(v) = -1;
            if (unique_vertices.has_mapping_input(v)) {
                const auto outputs = unique_vertices.in2out(v);
                if (!outputs.empty()) {
                    uniques(v) = *outputs.begin();
                }
            }
        }
    }
    py::array_t<std::int64_t> element_component(nb_elements);
    py::array_t<std::int64_t> element_index(nb_elements);
    {
        auto owners = element_component.mutable_unchecked<1>();
        auto indices = element_index.mutable_unchecked<1>();
        for (index_t e = 0; e < nb_elements; ++e) {
            owners(e) = -1;
            indices(e) = -1;
            if (!elements.has_mapping_input(e)) {
                continue;
            }
            const auto outputs = elements.in2out(e);
            if (outputs.empty()) {
                continue;
            }
            const MeshElement first = *outputs.begin();
            const auto it = index_of.find(first.component_id);
            if (it != index_of.end()) {
                owners(e) = it->second;
                indices(e) = first.element;
            }
        }
    }
    py::dict result;
    result["components"] = numbered.id_list();
    result["unique_vertex"] = unique_vertex;
    result["element_component"] = element_component;
    result["element_index"] = element_index;
    return result;
}
} // namespace python
} // namespace quarn
