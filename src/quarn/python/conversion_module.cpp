#include <quarn/python/type_casters.h>

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include <quarn/conversion/common/curve_from_surface_borders.h>
#include <quarn/conversion/common/quarn_conversion_model_library.h>
#include <quarn/conversion/common/surface_facets_from_attribute.h>
#include <quarn/conversion/features/sharp_features.h>
#include <quarn/conversion/from_elements/solid_elements_conversion.h>
#include <quarn/conversion/from_elements/surface_elements_conversion.h>
#include <quarn/conversion/from_meshes/attribute_conversion.h>
#include <quarn/conversion/from_meshes/meshes_conversion.h>
#include <quarn/python/conversion_binding.h>
#include <quarn/python/mesh_mapping_arrays.h>

namespace py = pybind11;

namespace {
// The type a Python object takes once the model object it stood for is
// gone: every use raises ReferenceError instead of reading freed memory.
struct DetachedObject {};

constexpr const char* DETACHED_MESSAGE =
    "This object stood for a component, mesh or attribute manager that an "
    "in-place operation on its model removed or replaced; fetch it again "
    "from the model the operation returned";

// Cuts the Python objects standing for the objects at `addresses` off
// them: each is taken out of pybind11's instance registry, loses its
// pointer and becomes a DetachedObject. Objects Python owns are left
// alone (a model never frees them).
void detach_python_objects(const std::vector<const void*>& addresses) {
    if (addresses.empty()) {
        return;
    }
    auto& registered = py::detail::get_internals().registered_instances;
    std::unordered_set<py::detail::instance*> instances;
    for (const auto* address : addresses) {
        const auto range = registered.equal_range(address);
        for (auto it = range.first; it != range.second; ++it) {
            if (!it->second->owned) {
                instances.insert(it->second);
            }
        }
    }
    const auto detached = py::type::of<DetachedObject>();
    for (auto* instance : instances) {
        for (auto& held : py::detail::values_and_holders(instance)) {
            if (!held) {
                continue;
            }
            if (held.instance_registered()) {
                py::detail::deregister_instance(instance, held.value_ptr(),
                                                held.type);
                held.set_instance_registered(false);
            }
            held.value_ptr() = nullptr;
        }
        py::handle{reinterpret_cast<PyObject*>(instance)}.attr("__class__") =
            detached;
    }
}

template <quarn::index_t dim>
using PointSetsOf =
    absl::Span<const std::reference_wrapper<const quarn::PointSet<dim>>>;
template <quarn::index_t dim>
using CurvesOf =
    absl::Span<const std::reference_wrapper<const quarn::EdgedCurve<dim>>>;
template <quarn::index_t dim>
using SurfacesOf =
    absl::Span<const std::reference_wrapper<const quarn::SurfaceMesh<dim>>>;
template <quarn::index_t dim, typename Record>
using MeshesConversionOf = Record (*)(PointSetsOf<dim>, CurvesOf<dim>,
                                      SurfacesOf<dim>,
                                      const quarn::MeshesConversionOptions&);

// The conversion of separate meshes as a Python function of the meshes,
// returning the model.
template <quarn::index_t dim, typename Record>
auto meshes_conversion(MeshesConversionOf<dim, Record> conversion) {
    return [conversion](PointSetsOf<dim> point_sets, CurvesOf<dim> curves,
                        SurfacesOf<dim> surfaces) {
        return quarn::python::take_model(
            conversion(point_sets, curves, surfaces, {}));
    };
}

// The same with the joining tolerance as a fourth argument.
template <quarn::index_t dim, typename Record>
auto meshes_conversion_with_tolerance(
    MeshesConversionOf<dim, Record> conversion) {
    return [conversion](PointSetsOf<dim> point_sets, CurvesOf<dim> curves,
                        SurfacesOf<dim> surfaces, double tolerance) {
        return quarn::python::take_model(
            conversion(point_sets, curves, surfaces, {tolerance}));
    };
}

// The conversion of separate meshes returning (model, mappings): one
// mesh_mapping_arrays dict per input mesh, point sets, then curves, then
// surfaces.
template <quarn::index_t dim, typename Record>
auto meshes_conversion_with_mappings(
    MeshesConversionOf<dim, Record> conversion) {
    return [conversion](PointSetsOf<dim> point_sets, CurvesOf<dim> curves,
                        SurfacesOf<dim> surfaces, double tolerance) {
        using quarn::ComponentKind;
        using quarn::python::mesh_mapping_arrays;
        auto record = conversion(point_sets, curves, surfaces, {tolerance});
        py::list mappings;
        for (const auto& mesh : point_sets) {
            mappings.append(mesh_mapping_arrays(
                record.model, record.mappings, mesh.get().id(),
                ComponentKind::corner, mesh.get().nb_vertices(),
                mesh.get().nb_vertices()));
        }
        for (const auto& mesh : curves) {
            mappings.append(mesh_mapping_arrays(
                record.model, record.mappings, mesh.get().id(),
                ComponentKind::line, mesh.get().nb_vertices(),
                mesh.get().nb_edges()));
        }
        for (const auto& mesh : surfaces) {
            mappings.append(mesh_mapping_arrays(
                record.model, record.mappings, mesh.get().id(),
                ComponentKind::surface, mesh.get().nb_vertices(),
                mesh.get().nb_polygons()));
        }
        return py::make_tuple(py::cast(std::move(record.model)), mappings);
    };
}

template <typename Model>
auto sharp_features_of() {
    return quarn::python::changing_model_in_place(
        static_cast<typename quarn::TypedModelMappings<Model>::type (*)(
            Model&, double)>(&quarn::add_sharp_features),
        &detach_python_objects);
}

// The sharp features returning (model, mappings): the model itself,
// changed in place, and a mesh_mapping_arrays dict per corner, line and
// surface it had before the call, in that order.
template <typename Model>
auto sharp_features_with_mappings_of() {
    return [](Model& model, double angle) {
        using quarn::ComponentKind;
        struct Input {
            quarn::uuid id;
            ComponentKind kind;
            quarn::index_t nb_vertices;
            quarn::index_t nb_elements;
        };
        std::vector<Input> inputs;
        for (const auto& corner : model.corners()) {
            const auto count = corner.mesh().nb_vertices();
            inputs.push_back(
                {corner.id(), ComponentKind::corner, count, count});
        }
        for (const auto& line : model.lines()) {
            inputs.push_back({line.id(), ComponentKind::line,
                              line.mesh().nb_vertices(),
                              line.mesh().nb_edges()});
        }
        for (const auto& surface : model.surfaces()) {
            inputs.push_back({surface.id(), ComponentKind::surface,
                              surface.mesh().nb_vertices(),
                              surface.mesh().nb_polygons()});
        }
        const auto record = quarn::python::running_in_place(
            static_cast<typename quarn::TypedModelMappings<Model>::type (*)(
                Model&, double)>(&quarn::add_sharp_features),
            &detach_python_objects)(model, angle);
        py::list mappings;
        for (const auto& input : inputs) {
            mappings.append(quarn::python::mesh_mapping_arrays(
                model, record, input.id, input.kind, input.nb_vertices,
                input.nb_elements));
        }
        return py::make_tuple(
            py::cast(&model, py::return_value_policy::reference), mappings);
    };
}
} // namespace

// The conversions for Python. Meshes and models cross as the platform
// module's types (quarn_py_platform), which this module does not import:
// import the platform module, or the `quarn` package, to call them.
// Functions take positional arguments only; integer sequences become
// 32-bit indices.
PYBIND11_MODULE(quarn_conversion_py_model, module) {
    using namespace quarn;
    using python::returning_model;
    module.doc() = "Quarn-Conversion Python binding for model";

    py::class_<QuarnConversionModelLibrary,
               std::unique_ptr<QuarnConversionModelLibrary, py::nodelete>>(
        module, "QuarnConversionModelLibrary")
        .def_static("initialize", &QuarnConversionModelLibrary::initialize);

    py::class_<DetachedObject>(
        module, "_DetachedObject",
        "What a component, mesh or attribute manager object becomes when an "
        "in-place operation removed or replaced the model object it stood "
        "for.")
        .def("__getattr__",
             [](py::handle, const std::string&) -> py::object {
                 PyErr_SetString(PyExc_ReferenceError, DETACHED_MESSAGE);
                 throw py::error_already_set();
             })
        .def("__repr__", [](py::handle) {
            return std::string{"<detached model object: "} + DETACHED_MESSAGE +
                   ">";
        });

    // Positional arguments only; a fourth, the tolerance, joins vertices
    // closer than it instead of the size-relative default.
    module.def("convert_meshes_into_section",
               meshes_conversion<2>(&convert_meshes_into_section));
    module.def(
        "convert_meshes_into_section",
        meshes_conversion_with_tolerance<2>(&convert_meshes_into_section));
    module.def("convert_surface_elements_into_section",
               returning_model(&convert_surface_elements_into_section));
    module.def("convert_surface_into_section_from_attribute",
               [](SurfaceMesh<2>& surface, std::string_view attribute_name) {
                   return std::move(convert_surface_into_section_from_attribute(
                                        surface, attribute_name)
                                        .section);
               });
    // Positional arguments only; a fourth, the tolerance, joins vertices
    // closer than it instead of the size-relative default.
    module.def("convert_meshes_into_brep",
               meshes_conversion<3>(&convert_meshes_into_brep));
    module.def("convert_meshes_into_brep",
               meshes_conversion_with_tolerance<3>(&convert_meshes_into_brep));
    // The same conversions returning (model, mappings) too: per input mesh
    // (point sets, curves, surfaces), a dict of numpy arrays telling where
    // each input vertex and element went (component index and index in
    // it, -1 where deleted) and the unique vertex of each input vertex.
    constexpr const char* WITH_MAPPINGS_DOC =
        "convert_meshes_into_*_with_mappings(point_sets, curves, surfaces[, "
        "tolerance]) -> (model, mappings): the conversion, and per input "
        "mesh (point sets, then curves, then surfaces) a dict: 'mesh' (its "
        "uuid), 'kind' ('Corner', 'Line' or 'Surface'), 'components' (the "
        "uuids of the model's components of that kind, in model order) and "
        "int64 arrays 'vertex_component', 'vertex_index', 'unique_vertex' "
        "per input vertex and 'element_component', 'element_index' per "
        "input point, edge or polygon: the index in 'components' and the "
        "index in that component's mesh, -1 where the element was deleted; "
        "where the record gives several outputs (a split or copied "
        "element), the first.";
    module.def(
        "convert_meshes_into_section_with_mappings",
        [](PointSetsOf<2> point_sets, CurvesOf<2> curves,
           SurfacesOf<2> surfaces) {
            return meshes_conversion_with_mappings<2>(
                &convert_meshes_into_section)(point_sets, curves, surfaces, 0.);
        },
        WITH_MAPPINGS_DOC);
    module.def("convert_meshes_into_section_with_mappings",
               meshes_conversion_with_mappings<2>(&convert_meshes_into_section),
               WITH_MAPPINGS_DOC);
    module.def(
        "convert_meshes_into_brep_with_mappings",
        [](PointSetsOf<3> point_sets, CurvesOf<3> curves,
           SurfacesOf<3> surfaces) {
            return meshes_conversion_with_mappings<3>(
                &convert_meshes_into_brep)(point_sets, curves, surfaces, 0.);
        },
        WITH_MAPPINGS_DOC);
    module.def("convert_meshes_into_brep_with_mappings",
               meshes_conversion_with_mappings<3>(&convert_meshes_into_brep),
               WITH_MAPPINGS_DOC);
    module.def("convert_solid_elements_into_brep",
               returning_model(&convert_solid_elements_into_brep));
    // The element conversions returning (model, mapping) too.
    module.def(
        "convert_surface_elements_into_section_with_mappings",
        [](SurfaceMesh<2>& surface, absl::Span<const index_t> corner_vertices,
           absl::Span<const index_t> line_edges) {
            auto record = convert_surface_elements_into_section(
                surface, corner_vertices, line_edges);
            auto mapping = python::elements_mapping_arrays(
                record.unique_vertices, surface.nb_vertices(),
                record.mesh_elements.surfaces, surface.nb_polygons(),
                record.model.surfaces());
            return py::make_tuple(py::cast(std::move(record.model)), mapping);
        },
        "convert_surface_elements_into_section_with_mappings(surface, "
        "corner_vertices, line_edges) -> (section, mapping): the conversion, "
        "and a dict of int64 arrays: 'unique_vertex' per input vertex, "
        "'element_component' and 'element_index' per input polygon (index "
        "in 'components', the uuids of the section's surfaces, and in that "
        "surface's mesh), -1 where none.");
    module.def(
        "convert_solid_elements_into_brep_with_mappings",
        [](SolidMesh<3>& solid, absl::Span<const index_t> corner_vertices,
           absl::Span<const index_t> line_edges,
           absl::Span<const index_t> surface_facets) {
            auto record = convert_solid_elements_into_brep(
                solid, corner_vertices, line_edges, surface_facets);
            auto mapping = python::elements_mapping_arrays(
                record.unique_vertices, solid.nb_vertices(),
                record.mesh_elements.blocks, solid.nb_polyhedra(),
                record.model.blocks());
            return py::make_tuple(py::cast(std::move(record.model)), mapping);
        },
        "convert_solid_elements_into_brep_with_mappings(solid, "
        "corner_vertices, line_edges, surface_facets) -> (brep, mapping): "
        "the conversion, and a dict of int64 arrays: 'unique_vertex' per "
        "input vertex, 'element_component' and 'element_index' per input "
        "polyhedron (index in 'components', the uuids of the BRep's "
        "blocks, and in that block's mesh), -1 where none.");
    module.def("curve_from_surface_borders2d", &curve_from_surface_borders<2>);
    module.def("curve_from_surface_borders3d", &curve_from_surface_borders<3>);
    // Not among the conversions proper, but what a solid with region
    // tags needs before convert_solid_elements_into_brep: the facets
    // between regions, as a list of indices.
    module.def("surface_facets_from_attribute", &surface_facets_from_attribute);
    // The model passed in is changed in place and returned: the result is
    // the argument itself.
    constexpr const char* SHARP_FEATURES_DOC =
        "add_*_sharp_features(model, angle): adds lines where neighbouring "
        "polygons meet at `angle` degrees or less and corners where line "
        "edges turn that sharply, with their \"sharp_collection\" "
        "collections. The model is changed in place and returned: the "
        "result is the argument itself. Components fetched before the call "
        "that the operation removed raise ReferenceError.";
    module.def("add_section_sharp_features", sharp_features_of<Section>(),
               py::return_value_policy::reference, SHARP_FEATURES_DOC);
    module.def("add_brep_sharp_features", sharp_features_of<BRep>(),
               py::return_value_policy::reference, SHARP_FEATURES_DOC);
    constexpr const char* SHARP_MAPPINGS_DOC =
        "add_*_sharp_features_with_mappings(model, angle) -> (model, "
        "mappings): add_*_sharp_features, and per corner, line and surface "
        "the model had before the call (in that order), a dict as "
        "convert_meshes_into_*_with_mappings gives per input mesh.";
    module.def("add_section_sharp_features_with_mappings",
               sharp_features_with_mappings_of<Section>(), SHARP_MAPPINGS_DOC);
    module.def("add_brep_sharp_features_with_mappings",
               sharp_features_with_mappings_of<BRep>(), SHARP_MAPPINGS_DOC);
}
