#pragma once

// Adapters that turn a library operation into the Python function of the
// conversion module: conversions return their model and drop their
// mappings; in-place operations on a model hand the changed model to a new
// Python object. Each bound function is one line:
//     module.def("name", returning_model(&conversion));

#include <tuple>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include <quarn/basic/uuid.h>
#include <quarn/mesh/edged_curve.h>
#include <quarn/mesh/point_set.h>
#include <quarn/mesh/solid_edges.h>
#include <quarn/mesh/solid_facets.h>
#include <quarn/mesh/solid_mesh.h>
#include <quarn/mesh/surface_edges.h>
#include <quarn/mesh/surface_mesh.h>
#include <quarn/model/brep.h>
#include <quarn/model/section.h>

namespace quarn {
namespace python {
namespace detail {
template <typename Record, typename = void>
struct HasModelMember : std::false_type {};

template <typename Record>
struct HasModelMember<Record,
                      std::void_t<decltype(std::declval<Record>().model)>>
    : std::true_type {};
} // namespace detail

// Returns the model of a conversion record: its `model` member, or the
// first member of a pair or tuple.
template <typename Record>
auto take_model(Record&& record) {
    if constexpr (detail::HasModelMember<Record>::value) {
        return std::move(record.model);
    } else {
        return std::get<0>(std::move(record));
    }
}

// Returns a function that runs `conversion` on the same arguments and
// returns the model of its record; the mappings are freed on return.
template <typename Record, typename... Args>
auto returning_model(Record (*conversion)(Args...)) {
    return [conversion](Args... args) {
        return take_model(conversion(std::forward<Args>(args)...));
    };
}

// What an object of a model that Python can hold a reference to is: a
// component, its mesh, or one of the mesh's attribute managers.
struct ModelObject {
    enum class Role : unsigned char {
        component,
        mesh,
        vertex_attributes,
        element_attributes,
        edge_attributes,
        facet_attributes
    };

    uuid component;
    Role role;
    // The dynamic type: an address reused by an object of another type is
    // another object.
    std::type_index type;

    friend bool operator==(const ModelObject& a, const ModelObject& b) {
        return a.component == b.component && a.role == b.role &&
               a.type == b.type;
    }
};

// The objects of a model Python can reach, by address.
using ModelObjects = std::unordered_map<const void*, ModelObject>;

namespace detail {
// Records `object` under its own address and, when it is polymorphic,
// under the address of its most derived object: Python knows an object
// by the one or the other.
template <typename Object>
void record(ModelObjects& objects, const Object& object, const uuid& component,
            ModelObject::Role role) {
    const ModelObject what{component, role, std::type_index{typeid(object)}};
    objects.emplace(&object, what);
    if constexpr (std::is_polymorphic_v<Object>) {
        objects.emplace(dynamic_cast<const void*>(&object), what);
    }
}

template <index_t dimension>
void record_element_managers(ModelObjects&, const PointSet<dimension>&,
                             const uuid&) {}

template <index_t dimension>
void record_element_managers(ModelObjects& objects,
                             const EdgedCurve<dimension>& mesh,
                             const uuid& component) {
    record(objects, mesh.edge_attribute_manager(), component,
           ModelObject::Role::element_attributes);
}

template <index_t dimension>
void record_element_managers(ModelObjects& objects,
                             const SurfaceMesh<dimension>& mesh,
                             const uuid& component) {
    record(objects, mesh.polygon_attribute_manager(), component,
           ModelObject::Role::element_attributes);
    if (mesh.are_edges_enabled()) {
        record(objects, mesh.edges().edge_attribute_manager(), component,
               ModelObject::Role::edge_attributes);
    }
}

inline void record_element_managers(ModelObjects& objects,
                                    const SolidMesh<3>& mesh,
                                    const uuid& component) {
    record(objects, mesh.polyhedron_attribute_manager(), component,
           ModelObject::Role::element_attributes);
    if (mesh.are_edges_enabled()) {
        record(objects, mesh.edges().edge_attribute_manager(), component,
               ModelObject::Role::edge_attributes);
    }
    if (mesh.are_facets_enabled()) {
        record(objects, mesh.facets().facet_attribute_manager(), component,
               ModelObject::Role::facet_attributes);
    }
}

template <typename Component, typename = void>
struct HasMesh : std::false_type {};

template <typename Component>
struct HasMesh<Component,
               std::void_t<decltype(std::declval<const Component&>().mesh())>>
    : std::true_type {};

template <typename Range>
void record_components(ModelObjects& objects, const Range& range) {
    for (const auto& component : range) {
        record(objects, component, component.id(),
               ModelObject::Role::component);
        if constexpr (HasMesh<std::decay_t<decltype(component)>>::value) {
            const auto& mesh = component.mesh();
            record(objects, mesh, component.id(), ModelObject::Role::mesh);
            record(objects, mesh.vertex_attribute_manager(), component.id(),
                   ModelObject::Role::vertex_attributes);
            record_element_managers(objects, mesh, component.id());
        }
    }
}
} // namespace detail

// Returns every object of `model` a Python object may stand for:
// components of every type, the meshes of the mesh components and the
// attribute managers of those meshes (edge and facet lists included when
// enabled).
template <typename Model>
ModelObjects model_objects(const Model& model) {
    ModelObjects objects;
    detail::record_components(objects, model.corners());
    detail::record_components(objects, model.lines());
    detail::record_components(objects, model.surfaces());
    if constexpr (std::is_same_v<Model, BRep>) {
        detail::record_components(objects, model.blocks());
    }
    detail::record_components(objects, model.model_boundaries());
    detail::record_components(objects, model.corner_collections());
    detail::record_components(objects, model.line_collections());
    detail::record_components(objects, model.surface_collections());
    return objects;
}

// Returns the addresses of `before` that no longer hold the same object in
// `after`: freed, or reused by another object.
inline std::vector<const void*> vanished_objects(const ModelObjects& before,
                                                 const ModelObjects& after) {
    std::vector<const void*> vanished;
    for (const auto& [address, object] : before) {
        const auto it = after.find(address);
        if (it == after.end() || !(it->second == object)) {
            vanished.push_back(address);
        }
    }
    return vanished;
}

// Returns a function that runs `operation` on the model passed in, in
// place, and returns the operation's result.
//
// The operation may remove or re-mesh components: `detach` gets the
// addresses of the objects of the model that vanished (see
// vanished_objects), after the operation returned or threw, so that the
// Python objects standing for them can be cut off before anyone uses
// them.
template <typename Model, typename Result, typename Detach, typename... Args>
auto running_in_place(Result (*operation)(Model&, Args...), Detach detach) {
    return [operation, detach](Model& model, Args... args) -> Result {
        const auto before = model_objects(model);
        try {
            auto result = operation(model, std::forward<Args>(args)...);
            detach(vanished_objects(before, model_objects(model)));
            return result;
        } catch (...) {
            // Nothing is rolled back: what the operation freed is gone.
            detach(vanished_objects(before, model_objects(model)));
            throw;
        }
    };
}

// The same, dropping the result and returning the model itself. Bind it
// with py::return_value_policy::reference: Python gets back the very
// object it passed, and whoever drops the result keeps the changed model
// anyway.
template <typename Model, typename Result, typename Detach, typename... Args>
auto changing_model_in_place(Result (*operation)(Model&, Args...),
                             Detach detach) {
    return [run = running_in_place(operation, detach)](Model& model,
                                                       Args... args) -> Model& {
        run(model, std::forward<Args>(args)...);
        return model;
    };
}
} // namespace python
} // namespace quarn
