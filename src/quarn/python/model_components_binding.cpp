/*
 * Registers the model component classes with pybind11: a ComponentID value type, a base Component
 * class for each of dimensions 2 and 3, and derived classes for corners, lines, surfaces, model
 * boundaries and collections, plus the 3D block. Every component class uses a non-deleting holder,
 * so Python objects only borrow components that a model owns. Mesh-bearing types also return their
 * mesh as a reference tied to the component. In each dimension the base class is registered before
 * its derived classes, which pybind11 needs to resolve the declared base.
 */
#include <quarn/python/type_casters.h>

#include <functional>
#include <string>

#include <quarn/basic/component_id.h>
#include <quarn/model/block.h>
#include <quarn/model/component_collections.h>
#include <quarn/model/corner.h>
#include <quarn/model/line.h>
#include <quarn/model/model_boundary.h>
#include <quarn/model/surface.h>
#include <quarn/python/platform_bindings.h>

namespace quarn {
namespace python {
namespace {
// Components belong to their model: Python never deletes them, and every
// reference to one keeps its model alive (see model_binding.cpp).
template <typename Component>
using Held = std::unique_ptr<Component, py::nodelete>;

template <index_t dimension>
std::string component_repr(const Component<dimension>& component) {
    // The text is the type name, the dimension suffix, the uuid, the name in quotes when there is
    // one, and " (inactive)" before the closing bracket when the component is inactive.
    auto text = "<" + component.component_type().get() +
                std::to_string(dimension) + "D " + component.id().string();
    if (const auto name = component.name()) {
        text += " '" + std::string{*name} + "'";
    }
    return text + (component.is_active() ? ">" : " (inactive)>");
}

// Binds a component type with its mesh, returned as a reference that
// keeps the component (and so its model) alive.
template <typename Component, index_t dimension>
void bind_mesh_component(py::module_& module, const std::string& name) {
    // quarn::Component is qualified because the template parameter named Component hides it. The
    // derived holder is the same non-deleting pointer as the base's, which pybind11 requires for a
    // registered base.
    py::class_<Component, quarn::Component<dimension>, Held<Component>>(
        module, name.c_str())
        .def(
            "mesh",
            [](const Component& component) -> const typename Component::Mesh& {
                // The explicit reference return type makes reference_internal apply to the model's
                // mesh, so no copy is made and the mesh keeps the component alive.
                return component.mesh();
            },
            py::return_value_policy::reference_internal,
            "Returns the component's mesh, read-only: edit a clone() of it.")
        .def("mesh_type", &Component::mesh_type);
}

template <typename Component, index_t dimension>
void bind_plain_component(py::module_& module, const std::string& name) {
    // Adds no methods, so these types offer only what the base Component class provides.
    py::class_<Component, quarn::Component<dimension>, Held<Component>>(
        module, name.c_str());
}

template <index_t dimension>
void bind_components(py::module_& module) {
    // The suffix gives distinct Python names such as "Component2D" and "Component3D", since the
    // two template instances cannot share one name.
    const auto suffix = std::to_string(dimension) + "D";
    // Must come before the derived registrations below, which name this class as their base.
    py::class_<Component<dimension>, Held<Component<dimension>>>(
        module, ("Component" + suffix).c_str(),
        "Base of the model components: uuid, name, active flag, type.")
        .def_property_readonly(
            "id", [](const Component<dimension>& c) { return c.id(); })
        .def_property_readonly("name",
                               [](const Component<dimension>& c) -> py::object {
                                   // A missing name becomes None, not an empty string.
                                   if (const auto name = c.name()) {
                                       return py::str(std::string{*name});
                                   }
                                   return py::none();
                               })
        .def("is_active", &Component<dimension>::is_active)
        .def("component_type", &Component<dimension>::component_type)
        .def("component_id", &Component<dimension>::component_id)
        .def("__repr__", &component_repr<dimension>);

    bind_mesh_component<Corner<dimension>, dimension>(module,
                                                      "Corner" + suffix);
    bind_mesh_component<Line<dimension>, dimension>(module, "Line" + suffix);
    bind_mesh_component<Surface<dimension>, dimension>(module,
                                                       "Surface" + suffix);
    bind_plain_component<ModelBoundary<dimension>, dimension>(
        module, "ModelBoundary" + suffix);
    bind_plain_component<CornerCollection<dimension>, dimension>(
        module, "CornerCollection" + suffix);
    bind_plain_component<LineCollection<dimension>, dimension>(
        module, "LineCollection" + suffix);
    bind_plain_component<SurfaceCollection<dimension>, dimension>(
        module, "SurfaceCollection" + suffix);
}
} // namespace

void bind_model_components(py::module_& module) {
    // Bound with the default holder, so Python owns its own ComponentID values, unlike the
    // borrowed components.
    py::class_<ComponentID>(module, "ComponentID",
                            "A component's type name and uuid.")
        .def(py::init<ComponentType, uuid>(), py::arg("type"), py::arg("id"))
        .def_property_readonly(
            "type",
            [](const ComponentID& component) { return component.type(); })
        .def_property_readonly(
            "id", [](const ComponentID& component) { return component.id(); })
        .def("__repr__",
             [](const ComponentID& component) {
                 return "<ComponentID " + component.string() + ">";
             })
        .def("__eq__",
             [](const ComponentID& a, const ComponentID& b) { return a == b; })
        .def("__hash__", [](const ComponentID& component) {
            // Hashing the string form, together with __eq__, lets ComponentIDs be used as dict
            // keys and set members.
            return std::hash<std::string>{}(component.string());
        });

    // Block3D is bound last because it needs Component3D to be registered as its base.
    bind_components<2>(module);
    bind_components<3>(module);
    bind_mesh_component<Block<3>, 3>(module, "Block3D");
}
} // namespace python
} // namespace quarn
