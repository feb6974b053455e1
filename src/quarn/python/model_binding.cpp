/*
 * Exposes the two model classes, Section (2D) and BRep (3D), to Python with pybind11, along with
 * topology checking and native file save and load functions. One template,
 * def_component_model_methods, registers the methods both classes share: counting, listing,
 * lookup, unique-vertex queries and relationships. bind_models then adds the block methods that
 * only BRep has. Components returned to Python are borrowed through reference_internal, so they
 * point into memory the model owns and keep the model's Python object alive. Relationship queries
 * produce ComponentIDs, and component_of turns each one back into a component of its concrete type
 * by dispatching on the component kind.
 */
#include <quarn/python/type_casters.h>

#include <string>
#include <type_traits>
#include <vector>

#include <quarn/basic/concat.h>
#include <quarn/basic/openquarn_exception.h>
#include <quarn/model/brep.h>
#include <quarn/model/component_kind.h>
#include <quarn/model/native_files.h>
#include <quarn/model/section.h>
#include <quarn/model/topology_check.h>
#include <quarn/python/numpy_arrays.h>
#include <quarn/python/platform_bindings.h>

namespace quarn {
namespace python {
namespace {
// Returns a Python reference to `component` that keeps `model` (the
// Python object of its model) alive.
template <typename Component>
py::object component_reference(py::handle model, const Component& component) {
    // Casting the address rather than the value stops pybind11 from copying the component.
    // reference_internal attaches `model` as the parent whose lifetime the returned object
    // extends.
    return py::cast(&component, py::return_value_policy::reference_internal,
                    model);
}

// Works on any iterable of components. Each entry is a borrowed reference tied to `model`, and an
// empty range gives an empty list.
template <typename Range>
py::list component_list(py::handle model, const Range& range) {
    py::list list;
    for (const auto& component : range) {
        list.append(component_reference(model, component));
    }
    return list;
}

template <typename Model>
std::string model_name() {
    // Only BRep and Section are instantiated here, so any non-BRep model is labelled "Section" in
    // error messages and repr text.
    return std::is_same_v<Model, BRep> ? "BRep" : "Section";
}

// Returns the component named by `id`, of its own Python type.
template <typename Model>
py::object component_of(py::handle self, const ComponentID& id) {
    const auto& model = self.cast<const Model&>();
    // The component kind comes from the type name in the ID, and the uuid then selects the
    // component through the model's accessor for that kind.
    switch (component_kind(id.type())) {
    case ComponentKind::corner:
        return component_reference(self, model.corner(id.id()));
    case ComponentKind::line:
        return component_reference(self, model.line(id.id()));
    case ComponentKind::surface:
        return component_reference(self, model.surface(id.id()));
    case ComponentKind::model_boundary:
        return component_reference(self, model.model_boundary(id.id()));
    case ComponentKind::corner_collection:
        return component_reference(self, model.corner_collection(id.id()));
    case ComponentKind::line_collection:
        return component_reference(self, model.line_collection(id.id()));
    case ComponentKind::surface_collection:
        return component_reference(self, model.surface_collection(id.id()));
    case ComponentKind::block:
        // Section has no block accessor, so this branch is compiled out for it. On a Section, a
        // block ID falls through to the break and then to the exception below.
        if constexpr (std::is_same_v<Model, BRep>) {
            return component_reference(self, model.block(id.id()));
        }
        break;
    case ComponentKind::unknown:
        break;
    }
    // Reached for unknown kinds and for blocks asked of a Section. The message names the model and
    // the requested type name.
    throw OpenQuarnModelException({}, ExceptionKind::INVALID_INPUT,
                                  "[component] A " + model_name<Model>() +
                                      " has no component type " +
                                      id.type().get());
}

// Returns the number of vertices of a mesh component's mesh; 0 for the
// components without a mesh.
template <index_t dimension>
index_t nb_mesh_vertices(const Component<dimension>& component) {
    // Tries each mesh-carrying type in turn. Model boundaries and collections match none of them
    // and get 0. Block is tested only in 3D, because only Block<3> exists.
    if (const auto* corner =
            dynamic_cast<const Corner<dimension>*>(&component)) {
        return corner->mesh().nb_vertices();
    }
    if (const auto* line = dynamic_cast<const Line<dimension>*>(&component)) {
        return line->mesh().nb_vertices();
    }
    if (const auto* surface =
            dynamic_cast<const Surface<dimension>*>(&component)) {
        return surface->mesh().nb_vertices();
    }
    if constexpr (dimension == 3) {
        if (const auto* block = dynamic_cast<const Block<3>*>(&component)) {
            return block->mesh().nb_vertices();
        }
    }
    return 0;
}

template <typename Model>
std::string model_repr(const Model& model) {
    // For a unit cube BRep this gives "<BRep: 8 corners, 12 lines, 6 surfaces, 1 blocks, 0 model
    // boundaries, 0 collections, 8 unique vertices>". The blocks count appears only for BRep.
    auto text =
        concat("<", model_name<Model>(), ": ", model.nb_corners(), " corners, ",
               model.nb_lines(), " lines, ", model.nb_surfaces(), " surfaces");
    if constexpr (std::is_same_v<Model, BRep>) {
        text += concat(", ", model.nb_blocks(), " blocks");
    }
    const auto nb_collections = model.nb_corner_collections() +
                                model.nb_line_collections() +
                                model.nb_surface_collections();
    return text + concat(", ", model.nb_model_boundaries(),
                         " model boundaries, ", nb_collections,
                         " collections, ", model.nb_unique_vertices(),
                         " unique vertices>");
}

// Adds a relationship query under `name`, taking a uuid or a component
// and returning the related components.
template <typename Model, typename Class, typename Query>
void def_relation(Class& cls, const char* name, Query query, const char* doc) {
    // The model's dimension picks the Component base type that the second overload accepts.
    constexpr auto dimension = Model::dim;
    // Two overloads share one name, and pybind11 tries them in order: a uuid argument matches the
    // first, a component object the second. The query yields ComponentIDs, each resolved by
    // component_of, so the list holds concretely typed components tied to the model.
    cls.def(
           name,
           [query](py::object self, const uuid& id) {
               py::list related;
               for (const auto& component :
                    query(self.cast<const Model&>(), id)) {
                   related.append(component_of<Model>(self, component));
               }
               return related;
           },
           py::arg("id"), doc)
        .def(
            name,
            [query](py::object self, const Component<dimension>& component) {
                py::list related;
                for (const auto& other :
                     query(self.cast<const Model&>(), component.id())) {
                    related.append(component_of<Model>(self, other));
                }
                return related;
            },
            py::arg("component"));
}

template <typename Model, typename Class>
void def_component_model_methods(Class& cls) {
    constexpr auto dimension = Model::dim;
    using ModelComponent = Component<dimension>;
    // The list methods below take the Python `self` instead of a Model reference, because
    // component_list needs that object to tie each returned component to the model's lifetime.
    cls.def(py::init<>())
        .def("nb_corners", &Model::nb_corners)
        .def("nb_lines", &Model::nb_lines)
        .def("nb_surfaces", &Model::nb_surfaces)
        .def("nb_model_boundaries", &Model::nb_model_boundaries)
        .def("nb_corner_collections", &Model::nb_corner_collections)
        .def("nb_line_collections", &Model::nb_line_collections)
        .def("nb_surface_collections", &Model::nb_surface_collections)
        .def("corners",
             [](py::object self) {
                 return component_list(self,
                                       self.cast<const Model&>().corners());
             })
        .def("lines",
             [](py::object self) {
                 return component_list(self, self.cast<const Model&>().lines());
             })
        .def("surfaces",
             [](py::object self) {
                 return component_list(self,
                                       self.cast<const Model&>().surfaces());
             })
        .def("model_boundaries",
             [](py::object self) {
                 return component_list(
                     self, self.cast<const Model&>().model_boundaries());
             })
        .def("corner_collections",
             [](py::object self) {
                 return component_list(
                     self, self.cast<const Model&>().corner_collections());
             })
        .def("line_collections",
             [](py::object self) {
                 return component_list(
                     self, self.cast<const Model&>().line_collections());
             })
        .def("surface_collections",
             [](py::object self) {
                 return component_list(
                     self, self.cast<const Model&>().surface_collections());
             })
        .def("corner", &Model::corner, py::arg("id"),
             py::return_value_policy::reference_internal)
        .def("line", &Model::line, py::arg("id"),
             py::return_value_policy::reference_internal)
        .def("surface", &Model::surface, py::arg("id"),
             py::return_value_policy::reference_internal)
        .def("model_boundary", &Model::model_boundary, py::arg("id"),
             py::return_value_policy::reference_internal)
        .def("component", &component_of<Model>, py::arg("component_id"),
             "Returns the component a ComponentID names, of its own type.")
        .def("has_corner", &Model::has_corner, py::arg("id"))
        .def("has_line", &Model::has_line, py::arg("id"))
        .def("has_surface", &Model::has_surface, py::arg("id"))
        .def("nb_unique_vertices", &Model::nb_unique_vertices)
        .def(
            "component_mesh_vertices",
            [](const Model& model, index_t unique_vertex) {
                // Each entry is a (ComponentID, mesh vertex index) tuple. An unregistered unique
                // vertex gives whatever the model returns for it, possibly an empty list.
                py::list vertices;
                for (const auto& vertex :
                     model.component_mesh_vertices(unique_vertex)) {
                    vertices.append(
                        py::make_tuple(vertex.component_id, vertex.vertex));
                }
                return vertices;
            },
            py::arg("unique_vertex"),
            "Returns the (ComponentID, mesh vertex) pairs registered on a "
            "unique vertex, in registration order.")
        .def(
            "unique_vertex",
            [](const Model& model, const ModelComponent& component,
               index_t vertex) {
                // The key pairs the component's ComponentID with the vertex index inside its mesh.
                return model.unique_vertex({component.component_id(), vertex});
            },
            py::arg("component"), py::arg("vertex"),
            "Returns the unique vertex of a component mesh vertex, NO_ID "
            "when it has none.")
        .def(
            "unique_vertices",
            [](const Model& model, const ModelComponent& component) {
                // The stored table can be shorter than the mesh. Padding with NO_ID gives one
                // entry per mesh vertex: a 3-entry table on a 5-vertex line becomes [u0, u1, u2,
                // NO_ID, NO_ID]. std::max leaves a longer table untouched. Components without a
                // mesh add nothing, because nb_mesh_vertices returns 0 for them.
                auto table = model.unique_vertices(component.id());
                table.resize(std::max<std::size_t>(table.size(),
                                                   nb_mesh_vertices(component)),
                             NO_ID);
                // index_array produces a flat one-dimensional array.
                return index_array(table);
            },
            py::arg("component"),
            "Returns, for every vertex of the component's mesh, its unique "
            "vertex or NO_ID, as a uint32 array.")
        .def("__repr__", &model_repr<Model>);

    // Each query lambda wraps one model member, so def_relation can call every relation the same
    // way and give it both the uuid and the component overload.
    def_relation<Model>(
        cls, "boundaries",
        [](const Model& model, const uuid& id) { return model.boundaries(id); },
        "Returns the components bounding a component.");
    def_relation<Model>(
        cls, "incidences",
        [](const Model& model, const uuid& id) { return model.incidences(id); },
        "Returns the components a component bounds.");
    def_relation<Model>(
        cls, "internals",
        [](const Model& model, const uuid& id) { return model.internals(id); },
        "Returns the components inside a component.");
    def_relation<Model>(
        cls, "embeddings",
        [](const Model& model, const uuid& id) { return model.embeddings(id); },
        "Returns the components a component lies inside.");
    def_relation<Model>(
        cls, "items",
        [](const Model& model, const uuid& id) { return model.items(id); },
        "Returns the items of a collection or model boundary.");
    def_relation<Model>(
        cls, "collections",
        [](const Model& model, const uuid& id) {
            return model.collections(id);
        },
        "Returns the collections and model boundaries a component belongs "
        "to.");
    cls.def(
           "is_boundary",
           [](const Model& model, const ModelComponent& boundary,
              const ModelComponent& incident) {
               // The explicit Relationships qualification calls the base class's uuid-taking
               // function even if Model declares an is_boundary of its own that would hide it.
               return model.Relationships::is_boundary(boundary.id(),
                                                       incident.id());
           },
           py::arg("boundary"), py::arg("incident"))
        .def(
            "is_internal",
            [](const Model& model, const ModelComponent& internal,
               const ModelComponent& embedding) {
                return model.Relationships::is_internal(internal.id(),
                                                        embedding.id());
            },
            py::arg("internal"), py::arg("embedding"))
        .def(
            "is_item",
            [](const Model& model, const ModelComponent& item,
               const ModelComponent& collection) {
                return model.is_item(item.id(), collection.id());
            },
            py::arg("item"), py::arg("collection"));
}

// Passing the path through os.fspath lets callers give a str or any os.PathLike, such as
// pathlib.Path. The result is then turned into a std::string.
std::string file_path(py::handle path) {
    return py::str(py::module_::import("os").attr("fspath")(path));
}
} // namespace

void bind_models(py::module_& module) {
    // Section gets only the shared methods. BRep gets the same set and then the block methods
    // below.
    py::class_<Section> section(
        module, "Section",
        "A 2D model: corners, lines, surfaces, model boundaries and "
        "collections.");
    def_component_model_methods<Section>(section);

    py::class_<BRep> brep(module, "BRep",
                          "A 3D model: corners, lines, surfaces, blocks, "
                          "model boundaries and collections.");
    def_component_model_methods<BRep>(brep);
    // Blocks exist only in 3D, so these are added to BRep alone. block() borrows with
    // reference_internal, like the other single-component lookups.
    brep.def("nb_blocks", &BRep::nb_blocks)
        .def("blocks",
             [](py::object self) {
                 return component_list(self, self.cast<const BRep&>().blocks());
             })
        .def("block", &BRep::block, py::arg("id"),
             py::return_value_policy::reference_internal)
        .def("has_block", &BRep::has_block, py::arg("id"));

    // kind is exposed as its to_string text, not as a bound enum, so Python sees a plain string.
    py::class_<TopologyViolation>(
        module, "TopologyViolation",
        "What check_topology found wrong: its kind, the component at fault "
        "and a message.")
        .def_property_readonly("kind",
                               [](const TopologyViolation& violation) {
                                   return to_string(violation.kind);
                               })
        .def_readonly("component", &TopologyViolation::component)
        .def_readonly("message", &TopologyViolation::message)
        .def("__repr__", [](const TopologyViolation& violation) {
            return "<TopologyViolation " + violation.message + ">";
        });
    {
        // One docstring serves both overloads below.
        const char* doc =
            "Checks that a model is sound and returns the violations, an "
            "empty list when it is: unique vertices that disagree, lines "
            "that are not one path between their corners or one loop, "
            "corners off their lines, line edges off the border of their "
            "surfaces and surface borders on no line, surfaces in several "
            "pieces, blocks their boundary surfaces do not close and "
            "components internal to a block but outside it. `tolerance` "
            "(0: a millionth of the model's size) is how far apart the "
            "vertices of one unique vertex may be.";
        // pybind11 picks between the two overloads by the model's type. tolerance defaults to 0
        // and is forwarded as the first member of the options braced initialiser.
        module.def(
            "check_topology",
            [](const Section& model, double tolerance) {
                return check_topology(model, {tolerance});
            },
            py::arg("model"), py::arg("tolerance") = 0., doc);
        module.def(
            "check_topology",
            [](const BRep& model, double tolerance) {
                return check_topology(model, {tolerance});
            },
            py::arg("model"), py::arg("tolerance") = 0., doc);
    }

    // Every path goes through file_path, so the save and load functions accept the same path
    // objects.
    module
        .def(
            "save_brep",
            [](const BRep& model, py::handle path) {
                save_brep(model, file_path(path));
            },
            py::arg("brep"), py::arg("filename"),
            "Saves a BRep to a native file (extension \"oq_brep\").")
        .def(
            "load_brep",
            [](py::handle path) { return load_brep(file_path(path)); },
            py::arg("filename"), "Loads a BRep from a native file.")
        .def(
            "save_section",
            [](const Section& model, py::handle path) {
                save_section(model, file_path(path));
            },
            py::arg("section"), py::arg("filename"),
            "Saves a Section to a native file (extension \"oq_sctn\").")
        .def(
            "load_section",
            [](py::handle path) { return load_section(file_path(path)); },
            py::arg("filename"), "Loads a Section from a native file.");
}
} // namespace python
} // namespace quarn
